/*
 * Turns the controller's state into dialogs and banner texts. The rebuilding signal runs four
 * checks in a row; a check that has something to ask first marks it in the home controller (an
 * asked id or an open flag) and then queues a coroutine. The coroutine carries a guarded pointer
 * instead of this, and tests it again after a dialog closes, because the notices or the home may
 * have gone meanwhile. The banner methods hold no state: they read the controller again whenever a
 * view asks.
 */
#include "app/screens/home/home_notices.h"

#include "app/app/app_controller.h"
#include "app/organize/channel_organizer.h"
#include "app/l10n/date_formats.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/home/home_controller.h"
#include "app/screens/home/home_dialogs.h"
#include "app/screens/home/selection_routine.h"
#include "core/epg/reminder_store.h"
#include "core/sources/m3u_url_source.h"
#include "core/util/start_detached.h"

HomeNotices::HomeNotices(HomeController& home, QObject* parent) : QObject(parent), home_(home)
{
    connect(&home_, &HomeController::rebuilding, this, &HomeNotices::runChecks);
    // The banners follow the home's rebuilds; the home also passes on the sync notice and the
    // minute's tick, which rebuild nothing.
    connect(&home_, &HomeController::changed, this, &HomeNotices::changed);
}

bool HomeNotices::mounted() const
{
    return !home_.disposed();
}

bool HomeNotices::covered() const
{
    return home_.fullscreenOpen();
}

void HomeNotices::runChecks()
{
    // The view question does not depend on being last here: askHomeViewIfNeeded tests for open
    // list and guide offers itself.
    askCompleteListIfNeeded();
    askPanelGuideIfNeeded();
    showReminderIfNeeded();
    askHomeViewIfNeeded();
}

// --- the one-time questions ---

void HomeNotices::askCompleteListIfNeeded()
{
    const auto source = home_.controller().sourceOfferingCompleteList();
    if (!source) return;
    QSet<QString>& asked = home_.askedCompleteList();
    if (asked.contains(source->id())) return;
    // Marked before the dialog is queued, not when it is answered: a second rebuild before the
    // frame ends finds the id here and queues no second dialog.
    asked.insert(source->id());
    QPointer<HomeNotices> self(this);
    // The id and name are copied because the source is a local of this call and the playlist may
    // be another one by the time the dialog shows.
    home_.afterFrame([self, id = source->id(), name = source->name()] {
        startDetached(askCompleteList(self, id, name),
                      QStringLiteral("No se pudo ofrecer la lista completa"));
    });
}

QCoro::Task<void> HomeNotices::askCompleteList(QPointer<HomeNotices> self, QString id, QString name)
{
    // The home can be disposed between the check and the frame, so the state is tested before the
    // dialogs are touched.
    if (!self || !self->mounted()) co_return;
    auto asking = self->home_.dialogs().askCompleteList(name);
    const std::optional<bool> answer = co_await std::move(asking);
    // Closed without an answer: the id stays asked, so this state does not ask again.
    if (!answer || !self || !self->mounted()) co_return;
    AppController& controller = self->home_.controller();
    // A no is stored too, as keeping the basic list; only a closed dialog stores nothing.
    auto storing = *answer ? controller.acceptCompleteList(id) : controller.keepBasicList(id);
    co_await std::move(storing);
}

void HomeNotices::askPanelGuideIfNeeded()
{
    const auto source = home_.controller().sourceOfferingPanelGuide();
    if (!source) return;
    QSet<QString>& asked = home_.askedPanelGuide();
    if (asked.contains(source->id())) return;
    // The same rule as for the complete list, with a set of its own: a source can be asked both
    // questions.
    asked.insert(source->id());
    QPointer<HomeNotices> self(this);
    home_.afterFrame([self, id = source->id(), name = source->name()] {
        startDetached(askPanelGuide(self, id, name), QStringLiteral("No se pudo ofrecer la guía del panel"));
    });
}

QCoro::Task<void> HomeNotices::askPanelGuide(QPointer<HomeNotices> self, QString id, QString name)
{
    if (!self || !self->mounted()) co_return;
    auto asking = self->home_.dialogs().askPanelGuide(name);
    const std::optional<bool> answer = co_await std::move(asking);
    // An empty answer means the dialog closed without a choice: neither accept nor decline is
    // stored, and the id stays in the asked set.
    if (!answer || !self || !self->mounted()) co_return;
    AppController& controller = self->home_.controller();
    auto storing = *answer ? controller.acceptPanelGuide(id) : controller.declinePanelGuide(id);
    co_await std::move(storing);
}

void HomeNotices::showReminderIfNeeded()
{
    // One alert at a time. With two alerts due, the first is shown and dismissed, and a rebuild
    // after that finds the second at the head of the list.
    if (home_.reminderOpen) return;
    const QList<ProgrammeReminder> alerts = home_.controller().reminders().alerts();
    if (alerts.isEmpty()) return;
    home_.reminderOpen = true;
    QPointer<HomeNotices> self(this);
    // Once the home is gone the queued work does not run; nothing is left open then.
    home_.afterFrame([self, reminder = alerts.first()] {
        startDetached(showReminder(self, reminder), QStringLiteral("No se pudo mostrar el recordatorio"));
    });
}

QCoro::Task<void> HomeNotices::showReminder(QPointer<HomeNotices> self, ProgrammeReminder reminder)
{
    if (!self) co_return;
    if (!self->mounted()) {
        // The flag was raised when this was queued; leaving it up would block every later reminder
        // check of this home.
        self->home_.reminderOpen = false;
        co_return;
    }
    AppController& controller = self->home_.controller();
    auto showing = self->home_.dialogs().showReminderAlert(reminder, controller.now());
    const bool watch = co_await std::move(showing);
    // The home is reached through the notices, so without them neither the flag nor the reminder
    // store can be touched.
    if (!self) co_return;
    HomeController& home = self->home_;
    // Lowered before the dismissal, so that a check run as a consequence of it would already be
    // free to show the next alert.
    home.reminderOpen = false;
    home.controller().reminders().dismissAlert(reminder);
    // Taken after the wait: the playlist may have changed while the alert was open, and the
    // channel must come from the index shown now.
    const std::shared_ptr<ChannelIndex> index = home.index();
    const ChannelPtr channel = index ? index->channelOf(reminder.channelKey) : nullptr;
    // A channel the shown playlist lacks: the alert only goes.
    if (watch && channel && self->mounted()) home.selection().select(channel);
}

void HomeNotices::askHomeViewIfNeeded()
{
    if (home_.askingHomeView) return;
    AppController& controller = home_.controller();
    if (!controller.needsHomeViewChoice()) return;
    const PlaylistPtr& playlist = controller.playlist();
    // With no channels loaded there is nothing to choose a view for; the flag stays down and a
    // later rebuild tries again.
    if (!playlist || playlist->channels().isEmpty()) return;
    // The offers about the list itself come first, until each has an answer stored.
    if (controller.sourceOfferingCompleteList() || controller.sourceOfferingPanelGuide()) return;
    home_.askingHomeView = true;
    QPointer<HomeNotices> self(this);
    home_.afterFrame([self] {
        startDetached(askHomeView(self), QStringLiteral("No se pudo ofrecer la vista de inicio"));
    });
}

QCoro::Task<void> HomeNotices::askHomeView(QPointer<HomeNotices> self)
{
    if (!self || !self->mounted()) co_return;
    HomeController& home = self->home_;
    // Not over another page: asked again at a later rebuild.
    if (!self->covered()) {
        auto showing = home.dialogs().showHomeViewChoice();
        const std::optional<HomeViewStyle> style = co_await std::move(showing);
        if (!self || !self->mounted()) co_return;
        // No screen could ask: nothing is chosen for the user.
        if (style) {
            // The flag stays raised while the choice is being stored, so a rebuild in that time
            // does not ask a second time.
            auto storing = home.controller().setHomeView(*style);
            co_await std::move(storing);
            if (!self || !self->mounted()) co_return;
        }
    }
    // Reached after a stored choice, an unanswered dialog or a covered home. From here
    // needsHomeViewChoice alone decides whether a later rebuild asks again.
    home.askingHomeView = false;
}

// --- the banners ---

bool HomeNotices::syncVisible() const
{
    return home_.controller().syncNotice().has_value();
}

// Joins the time the saved copy dates from, worded relative to the controller's clock, with the
// controller's message on the failure. Empty without a notice, so a binding can read it at any
// time.
QString HomeNotices::syncText() const
{
    const AppController& controller = home_.controller();
    const std::optional<ListSyncNotice>& notice = controller.syncNotice();
    if (!notice) return {};
    return home_.l10n().listSyncFailed(formatWhen(notice->savedAt, controller.now())) + QLatin1Char(' ') +
           controller.syncNoticeMessage();
}

bool HomeNotices::limitedVisible() const
{
    const AppController& controller = home_.controller();
    const PlaylistPtr& playlist = controller.playlist();
    // The phase is tested too, so a playlist still held during another phase does not raise the
    // banner.
    return playlist && playlist->omitted() >= 1 && controller.phase() == PlaylistPhase::loaded;
}

QString HomeNotices::limitedText() const
{
    if (!limitedVisible()) return {};
    // The list as loaded, not as organized: the organizer merges and hides entries.
    const PlaylistPtr& playlist = home_.controller().playlist();
    const qint64 shown = playlist->channels().size();
    // The first number is the whole list, the second what is shown: 200 entries left out and 1000
    // loaded give 1200 and 1000.
    return home_.l10n().homeListLimited(playlist->omitted() + shown, shown);
}

bool HomeNotices::introVisible() const
{
    return home_.controller().organizer().introPending();
}

void HomeNotices::retrySync()
{
    startDetached(home_.controller().reload(), QStringLiteral("No se pudo recargar la lista"));
}

void HomeNotices::dismissSync()
{
    home_.controller().dismissSyncNotice();
}

void HomeNotices::dismissIntro()
{
    startDetached(home_.controller().organizer().dismissIntro(),
                  QStringLiteral("No se pudo guardar el aviso del organizador"));
}
