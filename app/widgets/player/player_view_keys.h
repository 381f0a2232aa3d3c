#pragma once

#include <QString>

// What a key does in the player view. The view hands in the key with its situation and runs the
// action; every handled key except `swallow` also wakes the controls.
enum class PlayerKeyAction {
    none,    // not handled: left to other handlers
    swallow, // handled, nothing done (a held select key on a remote)
    togglePause,
    fullscreenAction, // the window toggle in the gallery route, else in or out of the route
    toggleWindowMode,
    popRoute,
    toggleMute,
    nextFit,
    cycleAudio,
    cycleSubtitles,
    toggleStats,
    seekForward,
    seekBack,
    volumeUp,
    volumeDown,
    focusSeekBar,
    focusOverlay,
    enterControls,
    toggleFullscreen,
    zapPrevious,
    zapNext,
};
QString playerKeyActionName(PlayerKeyAction action);

// Where the view stands when a key arrives.
struct PlayerKeyContext {
    bool television = false;
    bool fullscreen = false;
    bool windowToggle = false;     // gallery-opened route outside TV mode
    bool windowFullscreen = false; // the window is in native full screen under the window toggle
    // Remote-control rules only.
    bool live = false;
    bool playing = false;
    bool controlsShown = false;
    bool overlayShown = false;
    bool playerFocusIsPrimary = false; // the view itself holds the focus
    bool focusInControls = false;
    bool hasPrimaryFocus = false;
    bool primaryIsSeekBar = false;
    bool seekBarShown = false;
    bool focusedBelowSeekBar = false; // the focused control's centre lies below the seek bar's
};

// A key press or repeat (releases never come here), compared by its logical key; modifiers are
// not looked at.
PlayerKeyAction playerKeyAction(int key, bool repeat, const PlayerKeyContext& context);
