/*
 * Feeds AdSchedule with playing and paused ticks and checks when an ad break becomes due.
 */
#include <gtest/gtest.h>

#include "core/ads/ad_schedule.h"

namespace {

// Playing ticks of 10 s until the mid-roll is due; -1 when not within an hour.
int adScheduleTicksUntilDue(AdSchedule& schedule)
{
    // Asks before each tick, so 0 means already due; 360 ticks of 10 s make the hour.
    for (int ticks = 0; ticks <= 360; ++ticks) {
        if (schedule.dueMidRoll()) return ticks;
        schedule.tick(true);
    }
    return -1;
}

} // namespace

TEST(AdSchedule, FirstStartIsDueThenCountsPlayingTime)
{
    AdSchedule schedule;
    EXPECT_TRUE(schedule.dueAtStart());
    EXPECT_FALSE(schedule.dueMidRoll());
    // 200 paused ticks would be over 33 minutes, yet none of it counts.
    for (int i = 0; i < 200; ++i)
        schedule.tick(false);
    EXPECT_FALSE(schedule.dueMidRoll());
    EXPECT_EQ(schedule.watched(), std::chrono::seconds(0));
}

TEST(AdSchedule, DueAgainAfterTwentyMinutesShownOrTwoMinutesMissed)
{
    AdSchedule shown;
    shown.recordShown();
    EXPECT_FALSE(shown.dueAtStart());
    // 120 ticks are 1200 s, or 20 minutes; the 12 after a missed break are 2 minutes.
    EXPECT_EQ(adScheduleTicksUntilDue(shown), 120);
    EXPECT_TRUE(shown.dueAtStart());

    AdSchedule missed;
    missed.tick(true);
    missed.recordMissed();
    EXPECT_TRUE(missed.hadBreak());
    EXPECT_FALSE(missed.dueAtStart());
    EXPECT_EQ(adScheduleTicksUntilDue(missed), 12);
    EXPECT_TRUE(missed.dueAtStart());
}
