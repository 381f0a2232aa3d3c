/*
 * Maps a key and the view's situation to one PlayerKeyAction without carrying it out.
 * playerKeyAction chooses between two separate rule sets, the desktop keys and the television
 * remote, and playerKeyActionName turns the result into the string that PlayerViewState hands to
 * QML. The remote's rules run from top to bottom and the first match wins, so their order is part
 * of the behaviour.
 */
#include "app/widgets/player/player_view_keys.h"

#include <Qt>

namespace {

bool playerKeyIsSelect(int key)
{
    return key == Qt::Key_Select || key == Qt::Key_Return || key == Qt::Key_Enter;
}

bool playerKeyIsMenu(int key)
{
    // Key_MenuKB: the Menu key of keyboards whose layout names it XF86MenuKB.
    return key == Qt::Key_Menu || key == Qt::Key_MenuKB || key == Qt::Key_Info || key == Qt::Key_Settings;
}

bool playerKeyIsArrow(int key)
{
    return key == Qt::Key_Up || key == Qt::Key_Down || key == Qt::Key_Left || key == Qt::Key_Right;
}

PlayerKeyAction playerDesktopKey(int key, const PlayerKeyContext& context)
{
    switch (key) {
    case Qt::Key_Space:
    case Qt::Key_K:
        return PlayerKeyAction::togglePause;
    case Qt::Key_F:
        return PlayerKeyAction::fullscreenAction;
    case Qt::Key_Escape:
        // The gallery route leaves native full screen first; a second Escape leaves the route.
        if (context.windowToggle && context.windowFullscreen) return PlayerKeyAction::toggleWindowMode;
        // Outside the fullscreen route Escape is reported as unhandled, so other handlers can
        // still use it.
        return context.fullscreen ? PlayerKeyAction::popRoute : PlayerKeyAction::none;
    case Qt::Key_M:
        return PlayerKeyAction::toggleMute;
    case Qt::Key_A:
        return PlayerKeyAction::nextFit;
    case Qt::Key_B:
        return PlayerKeyAction::cycleAudio;
    case Qt::Key_V:
        return PlayerKeyAction::cycleSubtitles;
    case Qt::Key_I:
        return PlayerKeyAction::toggleStats;
    case Qt::Key_Right:
        return PlayerKeyAction::seekForward;
    case Qt::Key_Left:
        return PlayerKeyAction::seekBack;
    case Qt::Key_Up:
        return PlayerKeyAction::volumeUp;
    case Qt::Key_Down:
        return PlayerKeyAction::volumeDown;
    default:
        return PlayerKeyAction::none;
    }
}

// Rules 1 and 2 stand before the focus check because they must also work while a control has the
// focus; every later rule may assume that the view itself holds it.
PlayerKeyAction playerTvKey(int key, bool repeat, const PlayerKeyContext& c)
{
    // 1. Up from a control below the seek bar lands on the seek bar.
    if (key == Qt::Key_Up && c.fullscreen && !c.live && c.focusInControls && c.hasPrimaryFocus &&
        !c.primaryIsSeekBar && c.seekBarShown && c.focusedBelowSeekBar)
        return PlayerKeyAction::focusSeekBar;
    // 2. Media keys work wherever the focus is inside the view.
    if (key == Qt::Key_MediaTogglePlayPause || key == Qt::Key_MediaPlay || key == Qt::Key_MediaPause)
        return PlayerKeyAction::togglePause;
    if (key == Qt::Key_AudioForward) return PlayerKeyAction::seekForward;
    if (key == Qt::Key_AudioRewind) return PlayerKeyAction::seekBack;
    // 3. Everything else only while the view itself has the focus.
    if (!c.playerFocusIsPrimary) return PlayerKeyAction::none;
    // 4.
    if (c.fullscreen && c.overlayShown && (playerKeyIsSelect(key) || playerKeyIsArrow(key)))
        return PlayerKeyAction::focusOverlay;
    // 5.
    if (playerKeyIsMenu(key) && c.fullscreen) return PlayerKeyAction::enterControls;
    // 6. A held select acts once.
    if (playerKeyIsSelect(key)) {
        // Comes before the other select rules, or holding the key would flip fullscreen or pause
        // on every repeat. Swallow rather than none keeps the repeat from reaching other handlers.
        if (repeat) return PlayerKeyAction::swallow;
        if (!c.fullscreen) return PlayerKeyAction::toggleFullscreen;
        // In fullscreen with the controls hidden, the first select only brings them up; with them
        // shown, select pauses or resumes.
        return c.controlsShown ? PlayerKeyAction::togglePause : PlayerKeyAction::enterControls;
    }
    // Outside fullscreen the arrows and channel keys stay unhandled, which leaves them free for
    // moving the focus.
    if (!c.fullscreen) return PlayerKeyAction::none;
    // 7.
    if (key == Qt::Key_Right) return PlayerKeyAction::seekForward;
    if (key == Qt::Key_Left) return PlayerKeyAction::seekBack;
    // Up arrives here only with the focus on the view; from a control it was either taken by rule
    // 1 or stopped by rule 3.
    if (key == Qt::Key_Up || key == Qt::Key_ChannelUp) return PlayerKeyAction::zapPrevious;
    // 8. and 9.
    if (key == Qt::Key_Down && !(c.live && c.playing)) return PlayerKeyAction::enterControls;
    // Down gets this far only on a live channel that is playing. Paused live or recorded content
    // went to the controls one line up, while ChannelDown zaps in both cases.
    if (key == Qt::Key_Down || key == Qt::Key_ChannelDown) return PlayerKeyAction::zapNext;
    // 10.
    return PlayerKeyAction::none;
}

} // namespace

QString playerKeyActionName(PlayerKeyAction action)
{
    // Indexed by the enum's value, so the order and number of names must match PlayerKeyAction
    // exactly: swallow is 1 and zapNext, the last, is 20. A new action needs its name at the same
    // position.
    static const char* const names[] = {
        "none",         "swallow",      "togglePause",   "fullscreenAction", "toggleWindowMode",
        "popRoute",     "toggleMute",   "nextFit",       "cycleAudio",       "cycleSubtitles",
        "toggleStats",  "seekForward",  "seekBack",      "volumeUp",         "volumeDown",
        "focusSeekBar", "focusOverlay", "enterControls", "toggleFullscreen", "zapPrevious",
        "zapNext"};
    return QString::fromLatin1(names[static_cast<int>(action)]);
}

PlayerKeyAction playerKeyAction(int key, bool repeat, const PlayerKeyContext& context)
{
    // Only the remote's rules look at repeat; on the desktop a held key gives the same action
    // again each time.
    return context.television ? playerTvKey(key, repeat, context) : playerDesktopKey(key, context);
}
