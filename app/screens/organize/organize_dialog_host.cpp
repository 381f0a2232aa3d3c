/*
 * Turns each dialog question into a coroutine that emits a request signal and then suspends until
 * answer() supplies a value. The question methods build their rows or titles and hand them to
 * ask(), which keeps one pending AsyncResult in open_. When that completes, the method converts
 * the variant into an action, a key or a text. The merge question also sets up matcher_, which
 * mergeMatches() searches while foldMergeNames() may still be preparing names on a worker.
 */
#include "app/screens/organize/organize_dialog_host.h"

#include <QMetaMethod>

#include "app/organize/organizer_labels.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "core/util/off_thread.h"
#include "core/util/start_detached.h"

namespace {

// Only the favorite icon depends on the flag. An action added to the enum needs a case here, or
// its row gets an empty icon name.
QString organizeHostIcon(OrganizeAction action, bool favorite)
{
    switch (action) {
    case OrganizeAction::favorite: return favorite ? QStringLiteral("star-filled") : QStringLiteral("star");
    case OrganizeAction::rename: return QStringLiteral("edit");
    case OrganizeAction::move: return QStringLiteral("list");
    case OrganizeAction::hide: return QStringLiteral("visibility-off");
    case OrganizeAction::split: return QStringLiteral("sort");
    case OrganizeAction::merge: return QStringLiteral("add");
    case OrganizeAction::reset: return QStringLiteral("refresh");
    }
    return {};
}

} // namespace

OrganizeDialogHost::OrganizeDialogHost(QObject* parent) : QObject(parent) {}

// The invalid variant is what ask() turns into no answer, so the caller's coroutine ends instead
// of staying suspended. Because it resumes after this object is gone, code after a co_await in
// ask() and the question methods must use locals only, not members.
OrganizeDialogHost::~OrganizeDialogHost()
{
    // The waiting dialog resumes later, from the event loop, and finds this gone.
    if (open_) open_->complete(QVariant());
}

QCoro::Task<std::optional<QVariant>> OrganizeDialogHost::ask(QMetaMethod request, std::function<void()> send)
{
    // Without a listener nobody could call answer(), and the caller would wait forever.
    if (!isSignalConnected(request)) co_return std::nullopt;
    if (open_) open_->complete(QVariant());
    auto answer = AsyncResult<QVariant>::make();
    // Stored before send(), because a directly connected slot may call answer() while the signal
    // is still being emitted. The local copy keeps the result alive after answer() or a newer
    // question clears or replaces open_.
    open_ = answer;
    send();
    auto waiting = answer->wait();
    std::optional<QVariant> value = co_await waiting;
    // A missing, invalid or null value all count as dismissed, so callers that get past their own
    // check hold a real value.
    if (!value || !value->isValid() || value->isNull()) co_return std::nullopt;
    co_return value;
}

void OrganizeDialogHost::answer(const QVariant& value)
{
    // open_ is emptied before completing, so a second answer to the same question does nothing,
    // and neither does an answer when no question is open.
    if (std::shared_ptr<AsyncResult<QVariant>> open = std::exchange(open_, nullptr)) open->complete(value);
}

QCoro::Task<std::optional<OrganizeAction>> OrganizeDialogHost::chooseAction(OrganizeChannelSubject subject,
                                                                           QList<OrganizeAction> actions,
                                                                           std::optional<bool> favorite)
{
    const AppLocalizations& l10n = l10n_ ? *l10n_ : currentL10n();
    QVariantList rows;
    for (const OrganizeAction action : actions) {
        QString label;
        switch (action) {
        case OrganizeAction::favorite:
            label = favorite.value_or(false) ? l10n.favoritesRemove() : l10n.favoritesAdd();
            break;
        case OrganizeAction::rename: label = l10n.organizerActionRename(); break;
        case OrganizeAction::move: label = l10n.organizerActionMove(); break;
        case OrganizeAction::hide: label = l10n.organizerActionHide(); break;
        case OrganizeAction::split: label = l10n.organizerActionSplit(); break;
        case OrganizeAction::merge: label = l10n.organizerActionMerge(); break;
        case OrganizeAction::reset: label = l10n.organizerActionReset(); break;
        }
        // The name is what the host sends back, and organizeActionNamed() maps it to the action
        // again below. The label and icon are only shown.
        rows.append(QVariantMap{{QStringLiteral("name"), organizeActionName(action)},
                                {QStringLiteral("label"), label},
                                {QStringLiteral("icon"), organizeHostIcon(action, favorite.value_or(false))}});
    }
    // The sources text appears only for merged entries: 3 channels give organizerSourcesOf(3), 1
    // channel gives an empty string.
    const qsizetype copies = subject.entry->channels.size();
    const QString sources = copies > 1 ? l10n.organizerSourcesOf(int(copies)) : QString();
    const QString title = subject.entry->name;
    auto asking = ask(QMetaMethod::fromSignal(&OrganizeDialogHost::actionsRequested),
                      [this, title, sources, rows] { emit actionsRequested(title, sources, rows); });
    const std::optional<QVariant> chosen = co_await std::move(asking);
    if (!chosen) co_return std::nullopt;
    // A name that matches no action also ends as no answer.
    co_return organizeActionNamed(chosen->toString());
}

QCoro::Task<std::optional<QString>> OrganizeDialogHost::chooseCategory(QStringList keys, QString current)
{
    const AppLocalizations& l10n = l10n_ ? *l10n_ : currentL10n();
    QVariantList rows;
    // This row is recognised by an answer map with isNew set, not by its key: a plain "new" string
    // would be returned below as an ordinary category key.
    rows.append(QVariantMap{{QStringLiteral("key"), QStringLiteral("new")},
                            {QStringLiteral("label"), l10n.organizerNewCategory()},
                            {QStringLiteral("checked"), false}});
    for (const QString& key : keys)
        rows.append(QVariantMap{{QStringLiteral("key"), key},
                                {QStringLiteral("label"), organizerCategoryLabel(l10n, key)},
                                {QStringLiteral("checked"), key == current}});
    auto asking = ask(QMetaMethod::fromSignal(&OrganizeDialogHost::categoryRequested),
                      [this, rows] { emit categoryRequested(rows); });
    const std::optional<QVariant> chosen = co_await std::move(asking);
    if (!chosen) co_return std::nullopt;
    // The new-category row answers its own marker, which no key can equal.
    if (chosen->toMap().value(QStringLiteral("isNew")).toBool()) co_return organizeNewCategoryMarker;
    co_return chosen->toString();
}

QCoro::Task<std::optional<QString>> OrganizeDialogHost::chooseChannel(OrganizeChannelSubject subject)
{
    // Created before the request signal goes out, since the picker may call mergeMatches() as soon
    // as it opens. It replaces the matcher of any earlier merge question.
    matcher_ = std::make_shared<OrganizeMergeMatcher>(subject.organization, subject.entry);
    // Names are folded once per organization.
    if (foldedFor_.lock() == subject.organization && foldedNames_)
        matcher_->setFoldedNames(foldedNames_);
    else
        startDetached(foldMergeNames(matcher_), QStringLiteral("[Vexilo] Preparar la búsqueda falló"));
    auto asking = ask(QMetaMethod::fromSignal(&OrganizeDialogHost::channelRequested),
                      [this] { emit channelRequested(); });
    const std::optional<QVariant> chosen = co_await std::move(asking);
    if (!chosen) co_return std::nullopt;
    co_return chosen->toString();
}

QCoro::Task<void> OrganizeDialogHost::foldMergeNames(std::shared_ptr<OrganizeMergeMatcher> matcher)
{
    // The host can be destroyed while the worker runs, so members are reached only through this
    // pointer after the co_await. The local organization pointer, copied into the worker's lambda,
    // keeps the entries alive meanwhile.
    QPointer<OrganizeDialogHost> self(this);
    LiveOrganizationPtr organization = matcher->organization();
    auto folding = runOffThread([organization] { return OrganizeMergeMatcher::foldNames(*organization); });
    OrganizeMergeMatcher::FoldedNames names = co_await std::move(folding);
    // Only for the picker still open on that organization.
    if (!self) co_return;
    // The names are cached even if another merge question has started since, while the matcher
    // receives them only if it is still the current one.
    self->foldedFor_ = organization;
    self->foldedNames_ = names;
    if (self->matcher_ == matcher) matcher->setFoldedNames(std::move(names));
}

QVariantList OrganizeDialogHost::mergeMatches(const QString& query)
{
    QVariantList rows;
    // Before the first merge question there is no matcher, and the list is empty.
    if (!matcher_) return rows;
    for (const LiveEntryPtr& entry : matcher_->matches(query))
        rows.append(QVariantMap{{QStringLiteral("key"), entry->key()}, {QStringLiteral("name"), entry->name}});
    return rows;
}

QCoro::Task<std::optional<QString>> OrganizeDialogHost::askText(QString title, QString fieldLabel, QString initial)
{
    auto asking = ask(QMetaMethod::fromSignal(&OrganizeDialogHost::textRequested),
                      [this, title, fieldLabel, initial] { emit textRequested(title, fieldLabel, initial); });
    const std::optional<QVariant> text = co_await std::move(asking);
    if (!text) co_return std::nullopt;
    const QString trimmed = text->toString().trimmed();
    // Text of spaces alone counts as dismissed: "  " gives no answer, while " News " gives "News".
    if (trimmed.isEmpty()) co_return std::nullopt;
    co_return trimmed;
}
