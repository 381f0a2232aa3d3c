/*
 * Maps between a position along the seek bar and a playback fraction, and places the time bubble.
 */
#include "seek_bar_geometry.h"

#include <algorithm>

namespace {
constexpr double seekBarInset = 12;
constexpr double seekBarBubbleWidth = 64;
} // namespace

double SeekBarGeometry::fractionAt(double x, double width)
{
    const double travel = width - 2 * seekBarInset;
    if (travel <= 0) return 0;
    return std::clamp((x - seekBarInset) / travel, 0.0, 1.0);
}

double SeekBarGeometry::bubbleLeft(double fraction, double width)
{
    const double centre = fraction * (width - 2 * seekBarInset) + seekBarInset;
    // The inner max keeps clamp's bounds in order when the bar is narrower than 64.
    return std::clamp(centre - seekBarBubbleWidth / 2, 0.0, std::max(0.0, width - seekBarBubbleWidth));
}
