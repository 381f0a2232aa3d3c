/*
 * Holds what the player view shows around the picture and passes playback changes on to the
 * controller. wake, a released hold and a change of player lead to scheduleHide, whose timer ends
 * in onHideTimer, where the controls either fall asleep or get another wait. Fit, audio and
 * subtitle changes report through showNotice, which has a timer of its own. The controller is held
 * weakly and may vanish at any time, so methods check it first and timers fall back to the system
 * clock. Callbacks and coroutines that can outlive the view guard it with a QPointer.
 */
#include "app/widgets/player/player_view_state.h"

#include <QGuiApplication>
#include <QStyleHints>

#include "app/diagnostics/fullscreen_heartbeat.h"
#include "app/l10n/app_locale.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/l10n/playback_labels.h"
#include "app/player/player_clock.h"
#include "app/player/player_controller.h"
#include "app/player/player_preferences.h"
#include "app/widgets/player/player_view_keys.h"

namespace {

// The catalogue a screen's `l10n` object stands for; the process's one without it.
const AppLocalizations& viewTableOf(const QJSValue& l10n)
{
    const QJSValue name = l10n.property(QStringLiteral("localeName"));
    if (!name.isString()) return currentL10n();
    const AppLocale locale = AppLocale::fromTag(name.toString());
    return isSupportedAppLocale(AppLocale{locale.language, {}, {}}) ? lookupAppLocalizations(locale)
                                                                    : currentL10n();
}

// The system clock for a view without a controller.
const std::shared_ptr<PlayerClock>& viewSystemClock()
{
    static const std::shared_ptr<PlayerClock> clock = PlayerClock::system();
    return clock;
}

} // namespace

PlayerViewState::PlayerViewState(QObject* parent) : QObject(parent) {}

// Defined here and not in the header, which only forward-declares the types its unique_ptr members
// own; they must be complete where they are destroyed.
PlayerViewState::~PlayerViewState()
{
    if (m_heartbeat) m_heartbeat->stop();
}

QObject* PlayerViewState::player() const
{
    return m_player.data();
}

PlayerController* PlayerViewState::controller() const
{
    return m_player.data();
}

void PlayerViewState::setPlayer(QObject* player)
{
    // An object of another type becomes null, which detaches the view from its player.
    auto* controller = qobject_cast<PlayerController*>(player);
    if (controller == m_player) return;
    m_player = controller;
    // Drops the watch on the former preferences, whose changes would otherwise still be announced
    // as this view's. On the first call the connection is empty and this does nothing.
    QObject::disconnect(m_preferencesWatch);
    if (controller && controller->preferences())
        m_preferencesWatch = connect(controller->preferences(), &PlayerPreferences::changed, this,
                                     &PlayerViewState::autoplayNextChanged);
    emit playerChanged();
    // The preference is read through the player, so its value may differ with the new one although
    // no preference changed.
    emit autoplayNextChanged();
    // Timers run on the controller's clock: start them again on the new one.
    if (m_hideTimer) scheduleHide();
}

// Signals on every call, without comparing as the other setters do.
void PlayerViewState::setCatalogue(const QJSValue& catalogue)
{
    m_catalogue = catalogue;
    emit catalogueChanged();
}

void PlayerViewState::setHeartbeat(bool on)
{
    if (on == m_heartbeatOn) return;
    m_heartbeatOn = on;
    if (on) {
        QPointer<PlayerViewState> self(this);
        // The callback looks up the controller each time it runs, so it follows a change of player
        // without a restart. With no player it reports the phase as idle and not playing.
        m_heartbeat = std::make_unique<FullscreenHeartbeat>([self] {
            PlayerController* player = self ? self->controller() : nullptr;
            const QString phase = player ? player->phaseName() : QStringLiteral("idle");
            const bool playing = player && player->playing();
            return QStringLiteral("fase=") + phase + QStringLiteral(" · reproduciendo=") +
                   (playing ? QStringLiteral("true") : QStringLiteral("false"));
        });
        m_heartbeat->start();
    } else if (m_heartbeat) {
        m_heartbeat->stop();
        m_heartbeat.reset();
    }
    emit heartbeatChanged();
}

bool PlayerViewState::heartbeatRunning() const
{
    // Asks the heartbeat object itself, whereas the heartbeat property returns what was last
    // requested.
    return m_heartbeat && m_heartbeat->running();
}

bool PlayerViewState::autoplayNext() const
{
    return m_player && m_player->preferences() && m_player->preferences()->autoplayNext();
}

void PlayerViewState::disableAutoplay()
{
    // Emits nothing here: autoplayNextChanged follows once the preferences signal their change,
    // through the connection made in setPlayer.
    if (m_player && m_player->preferences()) m_player->preferences()->requestSetAutoplayNext(false);
}

void PlayerViewState::setStatsVisible(bool visible)
{
    if (visible == m_statsVisible) return;
    m_statsVisible = visible;
    emit statsVisibleChanged();
}

void PlayerViewState::setWindowFullscreen(bool fullscreen)
{
    // Equal values return early here and in the similar setters, so the signal marks a real change
    // and QML bindings are not run again for nothing.
    if (fullscreen == m_windowFullscreen) return;
    m_windowFullscreen = fullscreen;
    emit windowFullscreenChanged();
}

void PlayerViewState::setAwake(bool awake)
{
    if (awake == m_awake) return;
    m_awake = awake;
    emit awakeChanged();
}

void PlayerViewState::setHeld(bool held)
{
    if (held == m_held) return;
    m_held = held;
    emit heldChanged();
    // Released: the usual 3 s from now.
    if (!held && m_awake) scheduleHide();
}

void PlayerViewState::wake()
{
    setAwake(true);
    // Runs even when the controls are already awake, since each wake has to restart the wait:
    // wakes at 0 s and 2 s let them sleep at 5 s, not at 3 s.
    scheduleHide();
}

void PlayerViewState::scheduleHide()
{
    const std::shared_ptr<PlayerClock>& clock = m_player ? m_player->clock() : viewSystemClock();
    QPointer<PlayerViewState> self(this);
    // The view owns one hide timer at a time; the assignment replaces the earlier one.
    m_hideTimer = clock->once(hideAfter, [self] {
        if (self) self->onHideTimer();
    });
}

void PlayerViewState::onHideTimer()
{
    // Paused or waiting playback, or a pointer on the controls, keeps them up: look again later.
    if (!m_player || !m_player->playing() || m_held) {
        // Checks again after another full wait instead of listening for playback to resume. If the
        // timer ends during a pause at 3 s and playback resumes at 4 s, the controls go at 6 s.
        // Without a player they stay up.
        scheduleHide();
        return;
    }
    // An empty m_hideTimer means that no wait is running, which setPlayer relies on to avoid
    // starting one for sleeping controls.
    m_hideTimer.reset();
    setAwake(false);
    // Sent after awake has turned false, so a handler that moves the focus already sees the
    // controls as asleep.
    emit fellAsleep();
}

void PlayerViewState::showNotice(const QString& text)
{
    const std::shared_ptr<PlayerClock>& clock = m_player ? m_player->clock() : viewSystemClock();
    QPointer<PlayerViewState> self(this);
    m_noticeTimer = clock->once(noticeFor, [self] {
        if (!self) return;
        self->m_notice.clear();
        emit self->noticeChanged();
    });
    m_notice = text;
    emit noticeChanged();
}

QString PlayerViewState::keyAction(int key, bool repeat, const QVariantMap& context) const
{
    // A name missing from the map reads as false, the same as the default in PlayerKeyContext. A
    // misspelt name therefore goes unnoticed and just switches its rule off.
    const auto flag = [&](const char* name) { return context.value(QLatin1String(name)).toBool(); };
    PlayerKeyContext keys;
    keys.television = flag("television");
    keys.fullscreen = flag("fullscreen");
    keys.windowToggle = flag("windowToggle");
    keys.windowFullscreen = flag("windowFullscreen");
    keys.live = flag("live");
    keys.playing = flag("playing");
    keys.controlsShown = flag("controlsShown");
    keys.overlayShown = flag("overlayShown");
    keys.playerFocusIsPrimary = flag("playerFocusIsPrimary");
    keys.focusInControls = flag("focusInControls");
    keys.hasPrimaryFocus = flag("hasPrimaryFocus");
    keys.primaryIsSeekBar = flag("primaryIsSeekBar");
    keys.seekBarShown = flag("seekBarShown");
    keys.focusedBelowSeekBar = flag("focusedBelowSeekBar");
    return playerKeyActionName(playerKeyAction(key, repeat, keys));
}

void PlayerViewState::nextFit()
{
    if (!m_player) return;
    const QList<VideoFit>& fits = allVideoFits();
    const qsizetype at = fits.indexOf(m_player->fit());
    // The remainder wraps the last fit to the first: with three fits, index 2 gives 3 % 3 = 0. A
    // fit that is not in the list has index -1 and also leads to 0.
    setFit(videoFitName(fits[(at + 1) % fits.size()]));
}

void PlayerViewState::setFit(const QString& fitName)
{
    const VideoFit fit = parseVideoFit(fitName);
    const AppLocalizations& l10n = viewTableOf(m_catalogue);
    // Shown before the request and even without a player, so the notice names the fit asked for,
    // not one the controller has confirmed.
    showNotice(l10n.playerNoticeFit(VideoFitLabels::label(fit, l10n)));
    if (m_player) m_player->requestSetVideoFit(videoFitName(fit));
}

void PlayerViewState::stepVolume(double step)
{
    if (m_player) m_player->requestSetVolume(m_player->volume() + step);
}

void PlayerViewState::cycleAudio()
{
    QCoro::Task<void> cycling = cycleAudioTask();
    // The empty callback is enough because the task shows its own notice; the view serves as the
    // context object.
    QCoro::connect(std::move(cycling), this, [] {});
}

void PlayerViewState::cycleSubtitles()
{
    QCoro::Task<void> cycling = cycleSubtitlesTask();
    QCoro::connect(std::move(cycling), this, [] {});
}

QCoro::Task<void> PlayerViewState::cycleAudioTask()
{
    QPointer<PlayerViewState> self(this);
    QPointer<PlayerController> player = m_player;
    if (!player) co_return;
    QCoro::Task<std::optional<QString>> cycling = player->cycleAudio();
    // The view can be destroyed during this wait, so afterwards members are reached only through
    // self, once it has been checked.
    const std::optional<QString> label = co_await std::move(cycling);
    if (!self) co_return;
    // Looked up after the wait, so that a language change in the meantime is respected.
    const AppLocalizations& l10n = viewTableOf(self->m_catalogue);
    self->showNotice(label ? l10n.playerNoticeAudio(*label) : l10n.playerNoticeNoOtherAudio());
}

QCoro::Task<void> PlayerViewState::cycleSubtitlesTask()
{
    QPointer<PlayerViewState> self(this);
    QPointer<PlayerController> player = m_player;
    if (!player) co_return;
    const AppLocalizations& l10n = viewTableOf(m_catalogue);
    // Without tracks nothing is switched: say why.
    if (player->tracks().subtitles.isEmpty()) {
        // An empty list has two causes with different texts: the player handles subtitles but this
        // content has none, or it does not support them.
        showNotice(player->subtitlesSupported() ? l10n.playerNoSubtitles()
                                                : l10n.playerSubtitlesUnsupported());
        co_return;
    }
    QCoro::Task<std::optional<QString>> cycling = player->cycleSubtitles();
    const std::optional<QString> label = co_await std::move(cycling);
    if (!self) co_return;
    const AppLocalizations& later = viewTableOf(self->m_catalogue);
    // No label means that the cycle has reached the state without subtitles, unlike audio, where
    // it means there was no other track to switch to.
    self->showNotice(label ? later.playerNoticeSubtitles(*label) : later.playerNoticeSubtitlesOff());
}

int PlayerViewState::doubleClickInterval()
{
    return QGuiApplication::styleHints()->mouseDoubleClickInterval();
}
