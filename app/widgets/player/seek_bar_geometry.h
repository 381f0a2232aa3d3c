#pragma once

// Where things sit on the seek bar, whose thumb travels 12 px inside each end.
namespace SeekBarGeometry {

// The fraction under x; 0 when the bar has no travel.
double fractionAt(double x, double width);
// Left edge of the 64 px time bubble centred over the thumb at `fraction`, kept inside the bar.
double bubbleLeft(double fraction, double width);

} // namespace SeekBarGeometry
