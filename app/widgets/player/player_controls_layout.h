#pragma once

// What the player's controls bar has room for and shows, from its width and its host.
struct PlayerControlsInputs {
    double width = 0;
    bool live = false;
    bool pipOffered = false;   // a picture-in-picture action is given and the platform offers it
    bool fullscreen = false;   // the fullscreen route
    bool windowed = false;     // the gallery-opened route in a window (not native full screen)
    bool openInWindow = false; // a pop-out action is given
};

struct PlayerControlsLayout {
    bool seekBar = false;
    bool skipButtons = false;
    bool volumeSlider = false;
    bool signal = false;
    bool liveTime = false;
    bool pip = false;
    bool fullscreenButton = false;
    bool tracksMenu = false;
    bool fitMenu = false;
    double remaining = 0; // width left for the two menus

    static PlayerControlsLayout of(const PlayerControlsInputs& inputs);
};
