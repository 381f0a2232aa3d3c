#pragma once

#include <QString>

#include <chrono>

// The clock text of a position or a length: M:SS below an hour, H:MM:SS from an hour; whole
// seconds, truncated; anything negative is 0:00.
QString formatPlaybackTime(std::chrono::microseconds duration);
