/*
 * Carries the home's dialogs to whichever screen listens, as signals, and brings answers back to
 * waiting coroutines. A question goes through ask, which parks a pending result in the slot of its
 * kind, emits the request signal and waits; the matching answer method empties that slot and
 * completes the result. Since kinds have separate slots, a reminder alert and a clear-history
 * question can be open together. Dialogs that need a model get one made here, owned by this object
 * and handed back through releaseDialog. Settings and the add-source form are plain signals with
 * nothing to wait for.
 */
#include "app/screens/home/home_dialogs.h"

#include <QMetaMethod>

#include "app/app/app_controller.h"
#include "app/parental/parental_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/guide/guide_lines.h"
#include "app/screens/guide/programme_dialog_model.h"
#include "app/screens/guide/reminders_dialog_model.h"
#include "app/tv/television_scope.h"
#include "app/screens/organize/organize_dialog_host.h"
#include "core/epg/reminder_store.h"

#include <QQmlEngine>

namespace {

// Reads an answer as yes, no or none. Nothing is converted: true gives true, but the text "true",
// the number 1 or the invalid QVariant of a replaced question gives none.
std::optional<bool> homeDialogYesNo(const std::optional<QVariant>& answer)
{
    if (!answer || answer->typeId() != QMetaType::Bool) return std::nullopt;
    return answer->toBool();
}

} // namespace

QCoro::Task<bool> HomeDialogs::askForPin(ParentalController& parental, QString message)
{
    auto asking = parental.askForPin(std::move(message));
    co_return co_await std::move(asking);
}

// A missing section travels as an empty string, because the signal carries a plain QString;
// showSettings maps an empty string back to none.
void HomeDialogs::showSettingsDialog(std::optional<QString> section)
{
    emit settingsRequested(section.value_or(QString()));
}

void HomeDialogs::showSettings(const QString& section)
{
    showSettingsDialog(section.isEmpty() ? std::nullopt : std::optional<QString>(section));
}

// With an id the request concerns that source; without one the signal carries an empty string.
void HomeDialogs::showAddSourceDialog(std::optional<QString> sourceId)
{
    emit addSourceRequested(sourceId.value_or(QString()));
}

// Completes when downloadsDialogClosed is called, or at once if no screen listens. The answer's
// value is ignored.
QCoro::Task<void> HomeDialogs::showDownloadsDialog(DownloadController&)
{
    // Asked again while open, the dialog already shown stays and the first request completes.
    auto showing = ask(downloadsDialog_, QMetaMethod::fromSignal(&HomeDialogs::downloadsDialogRequested),
                       [this] { emit downloadsDialogRequested(); });
    co_await std::move(showing);
}

void HomeDialogs::downloadsDialogClosed()
{
    // The slot is emptied before completing, so a caller resumed by the completion can ask again
    // without its new slot being cleared. A second close finds null and does nothing.
    if (auto pending = std::exchange(downloadsDialog_, nullptr)) pending->complete(QVariant());
}

void HomeDialogs::showProgrammeDialog(ChannelPtr channel, Programme programme, AppController& controller,
                                      std::function<void(const ChannelPtr&)> onWatch, bool canWatch)
{
    // Checked before the model is made: with no listener nobody would hand it back, and it would
    // stay until this object goes.
    if (!channel || !isSignalConnected(QMetaMethod::fromSignal(&HomeDialogs::programmeDialogRequested)))
        return;
    ProgrammeDialogModel::Setup setup;
    setup.channel = std::move(channel);
    setup.programme = std::move(programme);
    setup.reminders = &controller.reminders();
    setup.now = controller.now();
    setup.canWatch = canWatch;
    setup.onWatch = std::move(onWatch);
    setup.television = TelevisionScope::of();
    auto* dialog = new ProgrammeDialogModel(std::move(setup), this);
    // Keeps the QML engine from collecting the model; it lives until releaseDialog or the end of
    // its parent.
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    emit programmeDialogRequested(dialog);
}

void HomeDialogs::showRemindersDialog(ReminderStore& reminders)
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&HomeDialogs::remindersDialogRequested))) return;
    auto* dialog = new RemindersDialogModel(&reminders, TelevisionScope::of(), nullptr, this);
    QQmlEngine::setObjectOwnership(dialog, QQmlEngine::CppOwnership);
    emit remindersDialogRequested(dialog);
}

// Deletes only direct children of this object and ignores null. Deletion waits for the event loop,
// so a dialog may ask for its own release from one of its handlers.
void HomeDialogs::releaseDialog(QObject* dialog)
{
    if (dialog && dialog->parent() == this) dialog->deleteLater();
}

QCoro::Task<bool> HomeDialogs::showReminderAlert(ProgrammeReminder reminder, QDateTime now)
{
    // The text is fixed when the question is asked, so it does not follow the clock while the
    // alert is open.
    const QString text = reminderAlertText(currentL10n(), reminder, now);
    auto asking = ask(reminderAlert_, QMetaMethod::fromSignal(&HomeDialogs::reminderAlertRequested),
                      [this, title = reminder.title, text] { emit reminderAlertRequested(title, text); });
    const std::optional<QVariant> answer = co_await std::move(asking);
    // No listener, a replaced alert or a non-boolean answer all count as no.
    co_return homeDialogYesNo(answer).value_or(false);
}

void HomeDialogs::answerReminderAlert(const QVariant& answer)
{
    if (auto pending = std::exchange(reminderAlert_, nullptr)) pending->complete(answer);
}

HomeDialogs::HomeDialogs(QObject* parent) : QObject(parent), organizeHost_(new OrganizeDialogHost(this)) {}

HomeDialogs::~HomeDialogs() = default;

void HomeDialogs::setOrganizer(ChannelOrganizer* organizer)
{
    organizer_ = organizer;
}

QCoro::Task<void> HomeDialogs::showOrganizeChannelDialog(ChannelPtr channel, std::optional<OrganizeFavoriteOption> favorite)
{
    std::optional<OrganizeFavoriteHook> hook;
    if (favorite) hook = OrganizeFavoriteHook{favorite->favorite, std::move(favorite->toggle)};
    // One catalogue serves both the host's texts and the organizing flow, so the two cannot differ
    // in language.
    const AppLocalizations* l10n = &currentL10n();
    organizeHost_->setTexts(l10n);
    auto organizing = organizeChannel(QPointer<QObject>(organizeHost_), *organizeHost_, organizer_, std::move(channel),
                                      std::move(hook), l10n);
    co_await std::move(organizing);
}

QCoro::Task<std::optional<bool>> HomeDialogs::askCompleteList(QString sourceName)
{
    auto asking = ask(completeList_, QMetaMethod::fromSignal(&HomeDialogs::completeListRequested),
                      [this, sourceName] { emit completeListRequested(sourceName); });
    const std::optional<QVariant> answer = co_await std::move(asking);
    // None stays apart from no, so the caller can tell an unanswered question from a refusal.
    co_return homeDialogYesNo(answer);
}

QCoro::Task<std::optional<bool>> HomeDialogs::askPanelGuide(QString sourceName)
{
    auto asking = ask(panelGuide_, QMetaMethod::fromSignal(&HomeDialogs::panelGuideRequested),
                      [this, sourceName] { emit panelGuideRequested(sourceName); });
    const std::optional<QVariant> answer = co_await std::move(asking);
    co_return homeDialogYesNo(answer);
}

QCoro::Task<std::optional<HomeViewStyle>> HomeDialogs::showHomeViewChoice()
{
    auto asking = ask(homeView_, QMetaMethod::fromSignal(&HomeDialogs::homeViewChoiceRequested),
                      [this] { emit homeViewChoiceRequested(); });
    const std::optional<QVariant> answer = co_await std::move(asking);
    if (!answer) co_return std::nullopt;
    // Only the classic style's name selects classic; other answers give enhanced.
    co_return answer->toString() == homeViewStyleName(HomeViewStyle::classic) ? HomeViewStyle::classic
                                                                              : HomeViewStyle::enhanced;
}

QCoro::Task<std::optional<bool>> HomeDialogs::askClearHistory()
{
    auto asking = ask(clearHistory_, QMetaMethod::fromSignal(&HomeDialogs::clearHistoryRequested),
                      [this] { emit clearHistoryRequested(); });
    const std::optional<QVariant> answer = co_await std::move(asking);
    co_return homeDialogYesNo(answer);
}

void HomeDialogs::answerClearHistory(const QVariant& answer)
{
    if (auto pending = std::exchange(clearHistory_, nullptr)) pending->complete(answer);
}

void HomeDialogs::answerCompleteList(const QVariant& answer)
{
    if (auto pending = std::exchange(completeList_, nullptr)) pending->complete(answer);
}

void HomeDialogs::answerPanelGuide(const QVariant& answer)
{
    if (auto pending = std::exchange(panelGuide_, nullptr)) pending->complete(answer);
}

void HomeDialogs::answerHomeView(const QString& style)
{
    if (auto pending = std::exchange(homeView_, nullptr)) pending->complete(style);
}

// Asks one question through the given slot. If askCompleteList runs twice, the first caller gets
// an invalid QVariant, read as none, and the second waits; answerCompleteList(true) then reaches
// only the second.
QCoro::Task<std::optional<QVariant>> HomeDialogs::ask(std::shared_ptr<AsyncResult<QVariant>>& slot,
                                                      QMetaMethod request, std::function<void()> send)
{
    // Without a screen listening nobody can answer.
    if (!isSignalConnected(request)) co_return std::nullopt;
    // A question still open is answered "none" when another of its kind replaces it.
    if (slot) slot->complete(QVariant());
    // This local share keeps the result alive after an answer method has emptied the slot.
    auto answer = AsyncResult<QVariant>::make();
    // Stored before sending, so a handler that answers during the signal itself already finds the
    // question.
    slot = answer;
    send();
    auto waiting = answer->wait();
    std::optional<QVariant> value = co_await waiting;
    co_return value;
}
