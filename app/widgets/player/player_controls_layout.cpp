/*
 * Decides which controls the bar shows from its width and the host's flags. The width thresholds
 * are settled first, then the width of what is shown is subtracted, and the two menus get what is
 * left.
 */
#include "player_controls_layout.h"

namespace {

constexpr double controlsPadding = 16;
constexpr double controlsVolumeSliderWidth = 110;
constexpr double controlsFixedButtonsWithPopOut = 192;
constexpr double controlsFixedButtons = 144;
constexpr double controlsButtonWidth = 48;
constexpr double controlsSkipButtonsWidth = 96;
constexpr double controlsSignalWidth = 36;
constexpr double controlsLiveTimeWidth = 72;
constexpr double controlsTracksMenuWidth = 56;
constexpr double controlsBothMenusWidth = 108;

} // namespace

PlayerControlsLayout PlayerControlsLayout::of(const PlayerControlsInputs& in)
{
    PlayerControlsLayout layout;
    const double w = in.width;
    layout.seekBar = !in.live;
    layout.liveTime = in.live;
    layout.pip = in.pipOffered;
    layout.fullscreenButton = !(in.pipOffered && in.fullscreen && !in.windowed);
    layout.volumeSlider = w >= 440;
    layout.skipButtons = !in.live && w >= 280;
    layout.signal = w >= 330 || (in.live && w >= 290);

    // For a recording without picture-in-picture or pop-out, 439 leaves 439 - 16 - 144 - 96 - 36 =
    // 147, enough for both menus. At 440 the volume slider takes 110 more and 38 is left, enough
    // for neither. A narrow bar can go below zero.
    double remaining = w - controlsPadding;
    if (layout.volumeSlider) remaining -= controlsVolumeSliderWidth;
    remaining -= in.openInWindow ? controlsFixedButtonsWithPopOut : controlsFixedButtons;
    if (layout.pip && layout.fullscreenButton) remaining -= controlsButtonWidth;
    if (layout.skipButtons) remaining -= controlsSkipButtonsWidth;
    if (layout.signal) remaining -= controlsSignalWidth;
    if (in.live) remaining -= controlsLiveTimeWidth;
    layout.remaining = remaining;
    layout.tracksMenu = remaining >= controlsTracksMenuWidth;
    layout.fitMenu = remaining >= controlsBothMenusWidth;
    return layout;
}
