// The up-next countdown on fake time: 30 s from the end to playing the next item, once.
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/widgets/player/up_next_overlay_state.h"
#include "tests/support/fake_player_clock.h"

using namespace std::chrono_literals;

// Drives the countdown state through its setters and a fake clock, and counts its playNext signals
// with a spy. The fixture sets a next item and autoplay, so setEnded(true) is the last condition a
// count needs. Pausing, hiding or cancelling stops the count and keeps the remaining value, and
// playNow plays at once unless the item was already played.
class UpNextOverlayStateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        state.setClock(clock);
        state.setHasNext(true);
        state.setAutoplay(true);
    }

    std::shared_ptr<FakePlayerClock> clock = std::make_shared<FakePlayerClock>();
    UpNextOverlayState state;
    // Declared after the state it watches, since members are built in this order.
    QSignalSpy played{&state, &UpNextOverlayState::playNext};
};

TEST_F(UpNextOverlayStateTest, CountsThirtyToOneAndPlaysOnTheThirtiethTick)
{
    EXPECT_FALSE(state.counting()) << "nothing counts before the end";
    clock->advance(10s);
    EXPECT_EQ(state.remaining(), 30);

    state.setEnded(true);
    EXPECT_TRUE(state.counting());
    QList<int> shown{state.remaining()};
    // 29 steps of one second after the first value give thirty values, 30 down to 1, with nothing
    // played yet.
    for (int second = 1; second < 30; ++second) {
        clock->advance(1s);
        shown.append(state.remaining());
    }
    QList<int> expected;
    for (int value = 30; value >= 1; --value)
        expected.append(value);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(played.count(), 0);

    clock->advance(1s);
    EXPECT_EQ(played.count(), 1);
    EXPECT_TRUE(state.fired());
    EXPECT_EQ(state.remaining(), 0);
    EXPECT_FALSE(state.counting());
    EXPECT_EQ(clock->pendingTimers(), 0);

    // Continue after the countdown started the next item does nothing.
    EXPECT_FALSE(state.playNow());
    clock->advance(60s);
    EXPECT_EQ(played.count(), 1);
}

TEST_F(UpNextOverlayStateTest, ContinueOnTheFiringTickStillPlaysOnce)
{
    // Continue pressed while the 30th tick is being handled.
    QObject::connect(&state, &UpNextOverlayState::playNext, &state, [this] { state.playNow(); });
    state.setEnded(true);
    // One jump of 30 s has to work like thirty separate ticks.
    clock->advance(30s);
    EXPECT_EQ(played.count(), 1);

    // Continue before the end of the count plays at once, and the count never fires after it.
    UpNextOverlayState early;
    early.setClock(clock);
    QSignalSpy earlyPlayed(&early, &UpNextOverlayState::playNext);
    early.setHasNext(true);
    early.setAutoplay(true);
    early.setEnded(true);
    clock->advance(5s);
    EXPECT_TRUE(early.playNow());
    EXPECT_FALSE(early.playNow());
    clock->advance(60s);
    EXPECT_EQ(earlyPlayed.count(), 1);
}

TEST_F(UpNextOverlayStateTest, PauseAndHidingHoldTheCountWhichGoesOnFromTheSameValue)
{
    state.setEnded(true);
    clock->advance(10s);
    EXPECT_EQ(state.remaining(), 20);

    state.setPaused(true);
    EXPECT_FALSE(state.counting());
    EXPECT_FALSE(state.timerRunning());
    // Longer than the 20 s left, so a timer still running would have played.
    clock->advance(60s);
    EXPECT_EQ(state.remaining(), 20);

    state.setPaused(false);
    clock->advance(5s);
    EXPECT_EQ(state.remaining(), 15);

    state.setShown(false);
    clock->advance(60s);
    EXPECT_EQ(state.remaining(), 15);
    state.setShown(true);
    // From 15, fourteen seconds leave 1 and the next one plays.
    clock->advance(14s);
    EXPECT_EQ(state.remaining(), 1);
    EXPECT_EQ(played.count(), 0);
    clock->advance(1s);
    EXPECT_EQ(played.count(), 1);
}

TEST_F(UpNextOverlayStateTest, CancelAndAutoplayOffNeverPlayByThemselves)
{
    state.setEnded(true);
    clock->advance(3s);
    state.cancel();
    EXPECT_TRUE(state.cancelled());
    EXPECT_FALSE(state.counting());
    // 30 - 3 = 27, and the value stays there after the cancel.
    EXPECT_EQ(state.remaining(), 27);
    clock->advance(120s);
    EXPECT_EQ(played.count(), 0);
    EXPECT_EQ(clock->pendingTimers(), 0);
    // Continue still plays after a cancel.
    EXPECT_TRUE(state.playNow());
    EXPECT_EQ(played.count(), 1);

    // Autoplay is never set here, so a next item and the end alone start no count.
    UpNextOverlayState off;
    off.setClock(clock);
    QSignalSpy offPlayed(&off, &UpNextOverlayState::playNext);
    off.setHasNext(true);
    off.setEnded(true);
    EXPECT_FALSE(off.counting());
    clock->advance(120s);
    EXPECT_EQ(offPlayed.count(), 0);
    EXPECT_EQ(off.remaining(), 30);

    // Suggestions only: nothing to count towards.
    UpNextOverlayState suggestions;
    // Here autoplay is on but no next item is set.
    suggestions.setClock(clock);
    suggestions.setAutoplay(true);
    suggestions.setEnded(true);
    EXPECT_FALSE(suggestions.counting());
    EXPECT_FALSE(suggestions.timerRunning());
}

TEST_F(UpNextOverlayStateTest, RemovalStopsTheCount)
{
    {
        UpNextOverlayState removed;
        removed.setClock(clock);
        removed.setHasNext(true);
        removed.setAutoplay(true);
        removed.setEnded(true);
        // One timer serves the running count; leaving the scope must remove it, or the advance
        // below would call into a destroyed object.
        EXPECT_EQ(clock->pendingTimers(), 1);
    }
    EXPECT_EQ(clock->pendingTimers(), 0);
    clock->advance(60s);
}
