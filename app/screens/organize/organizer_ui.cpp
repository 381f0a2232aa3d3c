/*
 * Takes one channel from opening the organize dialog to an edit of its source. organizeChannel()
 * gets a snapshot from organizeSubjectOf(), offers what organizeActionsFor() allows, asks the
 * follow-up question if the action has one, and lets organizeEditFor() turn the answer into a
 * function that the organizer applies. The snapshot stays fixed while questions wait, so liveness
 * is tested again after each answer. OrganizeMergeMatcher is separate: it searches entries for the
 * merge picker, using names folded in advance or, until those arrive, names it folds itself.
 */
#include "app/screens/organize/organizer_ui.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QStringMatcher>

#include "app/l10n/app_localizations.h"
#include "core/models/library_keys.h"
#include "core/organize/text_normalize.h"

namespace {

// Indexed by the enum's value, so the order must match OrganizeAction: hide has value 3 and index
// 3 holds "hide". A new action needs its name at the same position.
constexpr const char* organizeActionNames[] = {"favorite", "rename", "move", "hide", "split", "merge", "reset"};

} // namespace

QString organizeActionName(OrganizeAction action)
{
    return QString::fromLatin1(organizeActionNames[int(action)]);
}

std::optional<OrganizeAction> organizeActionNamed(QStringView name)
{
    // The match is exact and case-sensitive, and the index found becomes the enum value.
    for (int i = 0; i < int(std::size(organizeActionNames)); ++i)
        if (name == QLatin1StringView(organizeActionNames[i])) return OrganizeAction(i);
    return std::nullopt;
}

std::optional<OrganizeChannelSubject> organizeSubjectOf(ChannelOrganizer& organizer, const Channel& channel)
{
    LiveOrganizationPtr organization = organizer.organization();
    if (!organization || !organizer.sourceId()) return std::nullopt;
    LiveEntryPtr entry = organization->entryOf(channel);
    if (!entry) return std::nullopt;
    OrganizeChannelSubject subject;
    subject.sourceId = *organizer.sourceId();
    subject.edits = organizer.editsFor(subject.sourceId);
    // These are the keys of all the entry's channels, not just of the one the dialog was opened
    // on, so split and reset cover merged copies too.
    for (const ChannelPtr& copy : entry->channels)
        subject.channelKeys.append(contentKey(*copy));
    subject.dimension = organizer.dimension();
    // Moved last, because the entry lookup above still needs the organization.
    subject.organization = std::move(organization);
    subject.entry = std::move(entry);
    return subject;
}

QList<OrganizeAction> organizeActionsFor(const OrganizeChannelSubject& subject, bool withFavorite)
{
    // A plain entry with one channel, no edits and no favourite option gets rename, move, hide and
    // merge.
    QList<OrganizeAction> actions;
    if (withFavorite) actions.append(OrganizeAction::favorite);
    actions.append(OrganizeAction::rename);
    if (!subject.entry->adult) actions.append(OrganizeAction::move);
    actions.append(OrganizeAction::hide);
    if (subject.entry->channels.size() > 1) actions.append(OrganizeAction::split);
    actions.append(OrganizeAction::merge);
    for (const QString& key : subject.channelKeys) {
        // One touched channel is enough, and the break keeps reset from being added twice.
        if (subject.edits.touches(key)) {
            actions.append(OrganizeAction::reset);
            break;
        }
    }
    return actions;
}

std::optional<std::function<ChannelEdits(const ChannelEdits&)>>
organizeEditFor(const OrganizeChannelSubject& subject, OrganizeAction action, const QString& answer)
{
    // The functions returned below capture copies, so they can outlive the subject. They change
    // the edits they are given, not subject.edits, so edits made while the dialog was open are
    // kept.
    const QString key = subject.entry->key();
    const QString& cleanName = subject.entry->profile.cleanName();
    switch (action) {
    case OrganizeAction::favorite: return std::nullopt;
    case OrganizeAction::rename: {
        // Back to the clean name: the rename goes rather than being stored.
        const std::optional<QString> name = answer == cleanName ? std::nullopt : std::optional<QString>(answer);
        return [key, name](const ChannelEdits& e) { return e.withRename(key, name); };
    }
    case OrganizeAction::move: {
        const QString dimension = QString(nameOf(subject.dimension));
        // Compared with the profile's own category, not the one the entry shows now, which an
        // earlier move may have set. With own "text:News", answering "text:News" passes no target,
        // while "text:Docs" passes that key.
        const std::optional<QString> own = subject.entry->profile.categoryKey(subject.dimension);
        const std::optional<QString> target = own == answer ? std::nullopt : std::optional<QString>(answer);
        return [key, dimension, target](const ChannelEdits& e) { return e.withMove(key, dimension, target); };
    }
    case OrganizeAction::hide: return [key](const ChannelEdits& e) { return e.withHidden(key, true); };
    case OrganizeAction::split: {
        // The name is passed on only when it differs from the clean one, so a custom name goes
        // along with the split.
        const std::optional<QString> name =
            subject.entry->name == cleanName ? std::nullopt : std::optional<QString>(subject.entry->name);
        const QStringList keys = subject.channelKeys;
        return [key, keys, name](const ChannelEdits& e) { return e.withSeparated(key, keys, name); };
    }
    case OrganizeAction::merge:
        return [key, target = answer](const ChannelEdits& e) { return e.withMerge(key, target); };
    case OrganizeAction::reset: {
        const QStringList keys = subject.channelKeys;
        return [keys](const ChannelEdits& e) {
            ChannelEdits out = e;
            // Each withoutChannel() works on the previous result, so one reset clears every
            // channel of the entry.
            for (const QString& k : keys)
                out = out.withoutChannel(k);
            return out;
        };
    }
    }
    return std::nullopt;
}

QCoro::Task<void> organizeChannel(QPointer<QObject> guard, OrganizeQuestions& questions,
                                  QPointer<ChannelOrganizer> organizer, ChannelPtr channel,
                                  std::optional<OrganizeFavoriteHook> favorite, const AppLocalizations* l10n)
{
    // After every question: the screen and the organizer are still there.
    const auto alive = [&] { return guard && organizer && questions.alive(); };
    // The guard is tested first and the test stops at the first failure, so questions, a plain
    // reference, is not touched once its object is gone.
    if (!alive() || !channel) co_return;
    const std::optional<OrganizeChannelSubject> subject = organizeSubjectOf(*organizer, *channel);
    if (!subject) co_return;
    const QList<OrganizeAction> actions = organizeActionsFor(*subject, favorite.has_value());
    auto choosing = questions.chooseAction(*subject, actions,
                                           favorite ? std::optional<bool>(favorite->favorite) : std::nullopt);
    const std::optional<OrganizeAction> action = co_await std::move(choosing);
    // An answer must be one of the actions offered: split for a single-channel entry is ignored,
    // even though the name is valid.
    if (!action || !actions.contains(*action) || !alive()) co_return;

    QString answer;
    switch (*action) {
    case OrganizeAction::favorite:
        // Favourites go through the caller's hook and make no channel edit, so the dialog ends
        // here.
        if (favorite && favorite->toggle) favorite->toggle();
        co_return;
    case OrganizeAction::rename: {
        auto asking = questions.askText(l10n->organizerActionRename(), l10n->organizerNameField(), subject->entry->name);
        const std::optional<QString> name = co_await std::move(asking);
        if (!name || !alive()) co_return;
        answer = *name;
        break;
    }
    case OrganizeAction::move: {
        // This is the category the entry shows now, used to mark the current row. Without one the
        // empty string is passed.
        const std::optional<QString> current = subject->entry->categoryKey(subject->dimension);
        auto asking = questions.chooseCategory(organizer->moveTargets(subject->dimension), current.value_or(QString()));
        const std::optional<QString> chosen = co_await std::move(asking);
        if (!chosen || !alive()) co_return;
        // A new category takes a second question, and dismissing either one leaves the edits
        // unchanged. The typed name becomes a key with a prefix: "Docs" gives "text:Docs".
        if (*chosen == organizeNewCategoryMarker) {
            auto naming = questions.askText(l10n->organizerNewCategory(), l10n->organizerCategoryField(), QString());
            const std::optional<QString> name = co_await std::move(naming);
            if (!name || !alive()) co_return;
            answer = QStringLiteral("text:") + *name;
        } else {
            answer = *chosen;
        }
        break;
    }
    case OrganizeAction::merge: {
        auto asking = questions.chooseChannel(*subject);
        const std::optional<QString> target = co_await std::move(asking);
        if (!target || !alive()) co_return;
        answer = *target;
        break;
    }
    // Hide, split and reset need no further question, and organizeEditFor() ignores the empty
    // answer for them.
    default: break;
    }
    std::optional<std::function<ChannelEdits(const ChannelEdits&)>> edit = organizeEditFor(*subject, *action, answer);
    if (!edit) co_return;
    // Uses the source id noted when the dialog opened, so the edit goes to that source even if the
    // organizer has switched to another meanwhile.
    auto editing = organizer->editSource(subject->sourceId, std::move(*edit));
    co_await std::move(editing);
}

OrganizeMergeMatcher::OrganizeMergeMatcher(LiveOrganizationPtr organization, LiveEntryPtr merging)
    : organization_(std::move(organization)), merging_(std::move(merging))
{
}

// Reads only its argument and no matcher state, which lets it run on a worker. Names keep the
// order of entries(), so name i belongs to entry i, as matches() relies on.
OrganizeMergeMatcher::FoldedNames OrganizeMergeMatcher::foldNames(const LiveOrganization& organization)
{
    auto names = std::make_shared<std::vector<QString>>();
    names->reserve(size_t(organization.entries().size()));
    for (const LiveEntryPtr& entry : organization.entries())
        names->push_back(foldText(entry->name));
    return names;
}

void OrganizeMergeMatcher::setFoldedNames(FoldedNames names)
{
    // matches() indexes the names by entry position, so a list of another length is refused and
    // the matcher goes on folding by itself.
    if (!names || !organization_ || qsizetype(names->size()) != organization_->entries().size()) return;
    ready_ = std::move(names);
    // The partial list is not read once ready_ is set.
    folded_ = {};
}

QList<LiveEntryPtr> OrganizeMergeMatcher::matches(QStringView query, int limit)
{
    QList<LiveEntryPtr> found;
    if (!organization_) return found;
    // The query is folded like the names, so the plain substring search below compares equal
    // forms. An empty or blank query skips the name test and returns the first entries up to the
    // limit.
    const QString folded = foldText(query.trimmed());
    const QList<LiveEntryPtr>& entries = organization_->entries();
    const QStringMatcher matcher(folded);
    QElapsedTimer clock;
    clock.start();
    qsizetype examined = 0;
    for (qsizetype i = 0; i < entries.size() && found.size() < limit; ++i) {
        const LiveEntryPtr& entry = entries[i];
        if (entry == merging_) continue;
        if (!folded.isEmpty()) {
            const QString* name = nullptr;
            if (ready_) {
                name = &(*ready_)[size_t(i)];
            } else {
                // Until the worker's names arrive: folded as far as searches look, within 40 ms.
                if (++examined % 256 == 0 && clock.elapsed() > 40) break;
                // Fills gaps as well as the current position. If the entry being merged is at 5,
                // it is skipped above without folding, so at 6 both 5 and 6 are added and
                // positions stay aligned with entries.
                while (qsizetype(folded_.size()) <= i)
                    folded_.push_back(foldText(entries[qsizetype(folded_.size())]->name));
                name = &folded_[size_t(i)];
            }
            if (matcher.indexIn(*name) < 0) continue;
        }
        found.append(entry);
    }
    return found;
}
