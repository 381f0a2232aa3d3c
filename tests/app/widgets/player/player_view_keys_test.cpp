// The player view's key maps: desktop keys and the remote-control rules.
#include <gtest/gtest.h>

#include "app/widgets/player/player_view_keys.h"

namespace {

// Checks the mapping from a key, its repeat flag and a context to one action, as tables of cases
// with no window or player behind them. Each row names its case and the action expected, and
// expectPlayerKeys runs a table through playerKeyAction. The contexts come from desktopAt for the
// keyboard and from remoteOnView for the remote; the remote ones are copies of one base with a few
// flags changed, so two rows with the same key show which flag decides.
struct PlayerKeyCase {
    const char* name;
    int key;
    bool repeat;
    PlayerKeyContext context;
    PlayerKeyAction action;
};

// Actions are compared by name, so a failure prints readable names, and the case's own name is
// added to the message. EXPECT lets the remaining rows run after a failure.
void expectPlayerKeys(const std::vector<PlayerKeyCase>& cases)
{
    for (const PlayerKeyCase& c : cases)
        EXPECT_EQ(playerKeyActionName(playerKeyAction(c.key, c.repeat, c.context)),
                  playerKeyActionName(c.action))
            << c.name;
}

// The television flag is left at its default, which selects the keyboard map. The two window flags
// matter for Escape in the fullscreen route.
PlayerKeyContext desktopAt(bool fullscreen, bool windowToggle = false, bool windowFullscreen = false)
{
    PlayerKeyContext context;
    context.fullscreen = fullscreen;
    context.windowToggle = windowToggle;
    context.windowFullscreen = windowFullscreen;
    return context;
}

// A remote in the fullscreen route with the view itself focused.
PlayerKeyContext remoteOnView()
{
    PlayerKeyContext context;
    context.television = true;
    context.fullscreen = true;
    // Both focus flags are set: the view has the focus itself. Contexts with the focus on a
    // control clear playerFocusIsPrimary and leave hasPrimaryFocus set.
    context.playerFocusIsPrimary = true;
    context.hasPrimaryFocus = true;
    return context;
}

} // namespace

TEST(PlayerViewKeysTest, DesktopKeys)
{
    // The preview is not fullscreen and the route is. The two gallery contexts can also switch the
    // window mode and differ only in whether the window is full screen now.
    const PlayerKeyContext preview = desktopAt(false);
    const PlayerKeyContext route = desktopAt(true);
    const PlayerKeyContext galleryFull = desktopAt(true, true, true);
    const PlayerKeyContext galleryWindowed = desktopAt(true, true, false);
    // Escape goes back one step at a time: with a window toggle and a full screen window it
    // changes the window mode, with the window already windowed it pops the route, and in the
    // preview it does nothing. K, F and the right arrow act on repeats too.
    expectPlayerKeys({
        {"space", Qt::Key_Space, false, preview, PlayerKeyAction::togglePause},
        {"K, repeated", Qt::Key_K, true, preview, PlayerKeyAction::togglePause},
        {"F", Qt::Key_F, false, preview, PlayerKeyAction::fullscreenAction},
        {"F held", Qt::Key_F, true, route, PlayerKeyAction::fullscreenAction},
        {"Escape in the preview", Qt::Key_Escape, false, preview, PlayerKeyAction::none},
        {"Escape in the route", Qt::Key_Escape, false, route, PlayerKeyAction::popRoute},
        {"Escape in the gallery route, full screen", Qt::Key_Escape, false, galleryFull,
         PlayerKeyAction::toggleWindowMode},
        {"Escape in the gallery route, windowed", Qt::Key_Escape, false, galleryWindowed,
         PlayerKeyAction::popRoute},
        {"M", Qt::Key_M, false, preview, PlayerKeyAction::toggleMute},
        {"A", Qt::Key_A, false, preview, PlayerKeyAction::nextFit},
        {"B", Qt::Key_B, false, preview, PlayerKeyAction::cycleAudio},
        {"V", Qt::Key_V, false, preview, PlayerKeyAction::cycleSubtitles},
        {"I", Qt::Key_I, false, preview, PlayerKeyAction::toggleStats},
        {"right, held", Qt::Key_Right, true, preview, PlayerKeyAction::seekForward},
        {"left", Qt::Key_Left, false, preview, PlayerKeyAction::seekBack},
        {"up", Qt::Key_Up, false, preview, PlayerKeyAction::volumeUp},
        {"down", Qt::Key_Down, false, preview, PlayerKeyAction::volumeDown},
        {"an unlisted key", Qt::Key_Q, false, route, PlayerKeyAction::none},
        {"select is not a desktop key", Qt::Key_Select, false, route, PlayerKeyAction::none},
    });
}

// The numbers in the table group its rows by rule. Where several could apply, the lower number
// wins: Select on the bare view enters the controls by rule 6, but with the overlay shown it goes
// to the overlay by rule 4.
TEST(PlayerViewKeysTest, RemoteRules)
{
    const PlayerKeyContext onView = remoteOnView();

    // Contexts are plain copies, so each one below differs from its source only in the flags set
    // after it.
    PlayerKeyContext belowSeekBar = onView;
    belowSeekBar.playerFocusIsPrimary = false;
    belowSeekBar.focusInControls = true;
    belowSeekBar.seekBarShown = true;
    belowSeekBar.focusedBelowSeekBar = true;
    // For a live entry Up from below the seek bar gives none, where a movie moves the focus to the
    // bar.
    PlayerKeyContext belowSeekBarLive = belowSeekBar;
    belowSeekBarLive.live = true;
    // Still carries focusedBelowSeekBar from the copy, so the row for it shows that
    // primaryIsSeekBar takes precedence.
    PlayerKeyContext onSeekBar = belowSeekBar;
    onSeekBar.primaryIsSeekBar = true;
    // Focus is in the controls but not below the seek bar. Media keys still act there, while
    // Select gives none.
    PlayerKeyContext onControl = belowSeekBar;
    onControl.focusedBelowSeekBar = false;

    PlayerKeyContext overlay = onView;
    overlay.overlayShown = true;
    // The controls are visible but the focus is still on the view. Confirming then toggles pause;
    // with the controls asleep it enters them instead.
    PlayerKeyContext controlsUp = onView;
    controlsUp.controlsShown = true;
    // Still a television context, so its rows test the remote's map outside fullscreen.
    PlayerKeyContext preview = onView;
    preview.fullscreen = false;
    PlayerKeyContext livePlaying = onView;
    livePlaying.live = true;
    livePlaying.playing = true;
    // Differs from livePlaying in one flag, which turns Down from zapping to the next entry into
    // entering the controls.
    PlayerKeyContext livePaused = livePlaying;
    livePaused.playing = false;

    // Down zaps only when live and playing, but channel down zaps on the plain view as well.
    // Select held gives swallow, an action of its own and not none. In the preview numpad Enter
    // toggles fullscreen, while Menu and the right arrow give none. Escape gives none here even in
    // fullscreen, unlike on the desktop.
    expectPlayerKeys({
        // 1.
        {"up below the seek bar", Qt::Key_Up, false, belowSeekBar, PlayerKeyAction::focusSeekBar},
        {"up below the seek bar, live", Qt::Key_Up, false, belowSeekBarLive, PlayerKeyAction::none},
        {"up on the seek bar", Qt::Key_Up, false, onSeekBar, PlayerKeyAction::none},
        // 2.
        {"play/pause on a control", Qt::Key_MediaTogglePlayPause, false, onControl,
         PlayerKeyAction::togglePause},
        {"pause", Qt::Key_MediaPause, false, onView, PlayerKeyAction::togglePause},
        {"fast forward on a control", Qt::Key_AudioForward, false, onControl, PlayerKeyAction::seekForward},
        {"rewind", Qt::Key_AudioRewind, false, preview, PlayerKeyAction::seekBack},
        // 3.
        {"select on a control", Qt::Key_Select, false, onControl, PlayerKeyAction::none},
        // 4.
        {"select with the overlay", Qt::Key_Select, false, overlay, PlayerKeyAction::focusOverlay},
        {"arrow with the overlay", Qt::Key_Left, false, overlay, PlayerKeyAction::focusOverlay},
        // 5.
        {"menu", Qt::Key_Menu, false, onView, PlayerKeyAction::enterControls},
        {"info", Qt::Key_Info, false, onView, PlayerKeyAction::enterControls},
        {"keyboard menu named MenuKB", Qt::Key_MenuKB, false, onView, PlayerKeyAction::enterControls},
        {"settings", Qt::Key_Settings, false, onView, PlayerKeyAction::enterControls},
        {"menu in the preview", Qt::Key_Menu, false, preview, PlayerKeyAction::none},
        // 6.
        {"select, controls asleep", Qt::Key_Select, false, onView, PlayerKeyAction::enterControls},
        {"enter, controls shown", Qt::Key_Return, false, controlsUp, PlayerKeyAction::togglePause},
        {"select held", Qt::Key_Select, true, controlsUp, PlayerKeyAction::swallow},
        {"numpad enter in the preview", Qt::Key_Enter, false, preview, PlayerKeyAction::toggleFullscreen},
        // 7.
        {"right", Qt::Key_Right, false, onView, PlayerKeyAction::seekForward},
        {"left", Qt::Key_Left, false, onView, PlayerKeyAction::seekBack},
        {"up zaps back", Qt::Key_Up, false, onView, PlayerKeyAction::zapPrevious},
        {"channel up", Qt::Key_ChannelUp, false, onView, PlayerKeyAction::zapPrevious},
        // 8. and 9.
        {"down on a movie", Qt::Key_Down, false, onView, PlayerKeyAction::enterControls},
        {"down, live and paused", Qt::Key_Down, false, livePaused, PlayerKeyAction::enterControls},
        {"down, live and playing", Qt::Key_Down, false, livePlaying, PlayerKeyAction::zapNext},
        {"channel down", Qt::Key_ChannelDown, false, onView, PlayerKeyAction::zapNext},
        // 10.
        {"right in the preview", Qt::Key_Right, false, preview, PlayerKeyAction::none},
        {"escape", Qt::Key_Escape, false, onView, PlayerKeyAction::none},
        {"game button A stays unmapped", 0x01000000 + 0x200, false, onView, PlayerKeyAction::none},
    });
}
