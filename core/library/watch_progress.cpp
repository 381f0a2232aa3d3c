#include "watch_progress.h"

#include <cmath>

using namespace std::chrono_literals;

std::chrono::milliseconds WatchProgress::creditsWindow(std::chrono::microseconds duration)
{
    const auto wholeMs = std::chrono::duration_cast<std::chrono::milliseconds>(duration).count();
    const std::chrono::milliseconds window{static_cast<long long>(std::llround(double(wholeMs) * 0.04))};
    return window > 90s ? window : std::chrono::milliseconds(90s);
}
