#pragma once

#include <chrono>

// How far the user got in a movie or an episode.
struct WatchProgress {
    // The end-credits window of an item of that length: 4 % of it in whole milliseconds
    // (halves away from zero), never less than 90 s.
    static std::chrono::milliseconds creditsWindow(std::chrono::microseconds duration);
};
