#include <gtest/gtest.h>

#include "core/library/watch_progress.h"

using namespace std::chrono_literals;

TEST(WatchProgressTest, CreditsWindowIsFourPercentButNinetySecondsAtLeast)
{
    struct Case {
        std::chrono::microseconds duration;
        std::chrono::milliseconds window;
    };
    const Case cases[] = {
        {0us, 90s},
        {-5s, 90s},
        {37min + 30s, 90s}, // 4 % is exactly 90 s
        {100min, 240s},
        {2h, 288s},
        {2h + 13ms, 288001ms},         // 288000.52 ms rounds up
        {2h + 12ms + 999us, 288000ms}, // whole milliseconds first: 7,200,012 → 288000.48
    };
    for (const Case& c : cases)
        EXPECT_EQ(WatchProgress::creditsWindow(c.duration), c.window) << c.duration.count();
}
