/*
 * Replays timed playback events on a BufferTuner and checks after each one both the level, from 0
 * to 4, and whether the call reported a change. A table of scenarios supplies the events and their
 * times, and apply turns each event into the matching tuner call, so nothing waits for real time.
 * Steps must stay in time order, since the tuner's answer depends on what came before. A second
 * test checks the buffer plans that the levels stand for.
 */
#include <gtest/gtest.h>

#include "core/player/buffer_tuner.h"

#include <variant>

using namespace std::chrono_literals;

namespace {

struct Interruption {};
struct Reconnect {};
struct StallEnded {
    std::chrono::milliseconds length;
};
struct Tick {};
using Event = std::variant<Interruption, Reconnect, StallEnded, Tick>;

struct Step {
    // Offset from the scenario's base time, not from the previous step.
    std::chrono::seconds at;
    Event event;
    int level;
    bool changed;
};

struct Scenario {
    const char* name;
    bool live;
    int startLevel; // reached first with reconnects far apart
    std::vector<Step> steps;
};

bool apply(BufferTuner& tuner, const Event& event, BufferTuner::Clock::time_point now)
{
    if (std::holds_alternative<Interruption>(event)) return tuner.onInterruption(now);
    if (std::holds_alternative<Reconnect>(event)) return tuner.onReconnect(now);
    if (const auto* stall = std::get_if<StallEnded>(&event)) return tuner.onStallEnded(stall->length, now);
    // Whatever is left counts as a Tick, so a new alternative in Event needs its own branch above
    // or it would silently run as one.
    return tuner.tick(now);
}

} // namespace

TEST(BufferTunerTest, LevelsFollowTimedEvents)
{
    // Raises 10 s apart make the second one worth two levels; 40 s apart, one. In the 9 s stall
    // scenario the refused reconnect at 10 s still restarts the 180 s calm period, so the level
    // drops at 190 s. The cap of 2 still holds at 210 s, and only after the fall to level 0 at 570
    // s can the raise at 705 s reach 3.
    const std::vector<Scenario> scenarios = {
        {"interruption then another 10 s later", false, 0,
         {{0s, Interruption{}, 1, true}, {10s, Interruption{}, 3, true}}},
        {"two interruptions 40 s apart", false, 0,
         {{0s, Interruption{}, 1, true}, {40s, Interruption{}, 2, true}}},
        {"live reconnect", true, 0, {{0s, Reconnect{}, 2, true}}},
        {"short stall changes nothing", false, 4, {{0s, StallEnded{7999ms}, 4, false}}},
        {"9 s stall at level 4 caps at 2 until calm", false, 4,
         {{0s, StallEnded{9s}, 2, true},
          {5s, Interruption{}, 2, false},
          {10s, Reconnect{}, 2, false},
          {190s, Tick{}, 1, true},
          {200s, Interruption{}, 2, true},
          {210s, Interruption{}, 2, false},
          {390s, Tick{}, 1, true},
          {570s, Tick{}, 0, true},
          {700s, Interruption{}, 1, true},
          {705s, Interruption{}, 3, true}}},
        {"calming in 180 s steps", false, 3,
         {{179s, Tick{}, 3, false},
          {180s, Tick{}, 2, true},
          {359s, Tick{}, 2, false},
          {360s, Tick{}, 1, true},
          {540s, Tick{}, 0, true},
          {900s, Tick{}, 0, false}}},
        {"raise attempt at the top still restarts the calm clock", false, 4,
         {{100s, Interruption{}, 4, false}, {200s, Tick{}, 4, false}, {280s, Tick{}, 3, true}}},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        BufferTuner tuner(scenario.live);
        BufferTuner::Clock::time_point base{};
        // Reach the start level with raises an hour apart, so no step is enlarged.
        while (tuner.level() < scenario.startLevel) {
            base += 1h;
            tuner.onInterruption(base);
        }
        // The loop also ends if a raise overshoots, which would make every later expectation
        // meaningless.
        ASSERT_EQ(tuner.level(), scenario.startLevel);
        for (const Step& step : scenario.steps) {
            SCOPED_TRACE(step.at.count());
            // Base is the time of the last preparatory raise, so calm is measured from offset 0:
            // starting at level 3, 179 s changes nothing and 180 s gives level 2.
            EXPECT_EQ(apply(tuner, step.event, base + step.at), step.changed);
            EXPECT_EQ(tuner.level(), step.level);
        }
    }
}

TEST(BufferTunerTest, PlansOfLevels)
{
    EXPECT_EQ(BufferTuner::planFor(true, 0).toString(), "BufferPlan(espera 1.0 s)");
    EXPECT_EQ(BufferTuner::planFor(true, 2).toString(), "BufferPlan(espera 3.5 s, llenar al empezar)");
    EXPECT_EQ(BufferTuner::planFor(false, 4).toString(),
              "BufferPlan(espera 8.0 s, llenar al empezar, adelanto 120 s, 128 MiB)");

    const BufferPlan movieOne = BufferTuner::planFor(false, 1);
    EXPECT_EQ(movieOne.wait, 2000ms);
    EXPECT_TRUE(movieOne.fillAtStart);
    EXPECT_EQ(movieOne.readAhead, 30s);
    EXPECT_EQ(movieOne.maxBytes, 48 * 1024 * 1024);
    for (int level = 0; level <= 4; ++level) {
        const BufferPlan live = BufferTuner::planFor(true, level);
        EXPECT_FALSE(live.readAhead || live.maxBytes) << "live plans never read ahead, level " << level;
    }
    // A new tuner for non-live playback starts with the default-constructed plan.
    EXPECT_EQ(BufferTuner(false).plan(), BufferPlan{});
    EXPECT_NE(BufferTuner::planFor(false, 2), BufferTuner::planFor(false, 3));
}
