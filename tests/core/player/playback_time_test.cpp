/*
 * Checks formatPlaybackTime where its text changes shape: fractions of a second are cut, so
 * 59900ms reads 0:59, hours show from 3600s, and negative durations read 0:00.
 */
#include <gtest/gtest.h>

#include "core/player/playback_time.h"

using namespace std::chrono_literals;

TEST(PlaybackTimeTest, ClockTextBelowAndFromAnHour)
{
    const std::pair<std::chrono::microseconds, const char*> cases[] = {
        {0s, "0:00"},       {5s, "0:05"},         {59900ms, "0:59"}, {61s, "1:01"},    {3599s, "59:59"},
        {3600s, "1:00:00"}, {36000s, "10:00:00"}, {-5s, "0:00"},     {-999ms, "0:00"}, {3661s, "1:01:01"},
    };
    for (const auto& [duration, text] : cases)
        EXPECT_EQ(formatPlaybackTime(duration), QString::fromLatin1(text)) << duration.count();
}
