/*
 * Checks three small decisions about how much animation a device gets: a tier from a stored
 * setting and the hardware, a motion choice from a list of inputs, and a verdict from measured
 * frame times. The first two tests feed tables of inputs to plain functions and compare one result
 * per row. The last one drives a guard object that keeps state between frames, so each block there
 * builds its own guard and the order of the calls matters.
 */
#include <gtest/gtest.h>

#include "core/device/frame_rate_guard.h"
#include "core/device/motion_decision.h"
#include "core/device/performance_tier.h"

TEST(PerformanceTier, FollowsTheStoredSettingTheFormFactorAndTheProcessorCount)
{
    // An explicit setting wins over the hardware: "on" gives lite with 16 processors and "off"
    // gives normal on a television with one. Under auto, a television with 2 processors is lite
    // and one with 4 is normal, while a desktop with a single processor stays normal.
    const struct {
        std::optional<QString> stored;
        bool television;
        int processors;
        PerformanceTier expected;
    } cases[] = {
        {std::nullopt, false, 1, PerformanceTier::normal}, // absent reads as auto
        {QString(), true, 2, PerformanceTier::lite},       // empty reads as auto
        {"fast", true, 2, PerformanceTier::lite},          // unknown reads as auto
        {"AUTO", false, 2, PerformanceTier::normal},       {"on", false, 16, PerformanceTier::lite},
        {"off", true, 1, PerformanceTier::normal},         {"auto", true, 2, PerformanceTier::lite},
        {"auto", true, 4, PerformanceTier::normal},        {"auto", false, 1, PerformanceTier::normal},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.stored ? c.stored->toStdString() : "absent") + " tv=" + std::to_string(c.television) +
                     " cpus=" + std::to_string(c.processors));
        EXPECT_EQ(detectPerformanceTier(parseLiteModeSetting(c.stored), c.television, c.processors),
                  c.expected);
    }
    EXPECT_EQ(detectFormFactor(true), "tv");
    EXPECT_EQ(detectFormFactor(false), "desktop");
    // Each setting must survive being written as a name and parsed back, otherwise a stored choice
    // would quietly turn into auto.
    for (LiteModeSetting s : {LiteModeSetting::automatic, LiteModeSetting::on, LiteModeSetting::off})
        EXPECT_EQ(parseLiteModeSetting(liteModeSettingName(s)), s);
    EXPECT_EQ(liteModeSettingName(LiteModeSetting::automatic), "auto");
}

TEST(MotionDecision, FirstRuleThatAppliesWins)
{
    // The first rows leave several rules true at once, so they pin the order: disabled animations,
    // then lite, then the slow marker. The marker counts when it equals the current version, so
    // the row with 1.4.1+13 animates again.
    const struct {
        MotionInputs inputs;
        MotionReason expected;
    } cases[] = {
        {{.lite = true, .animationsDisabled = true, .slowMarker = "1.4.0+12", .versionCode = "1.4.0+12"},
         MotionReason::reduceMotion},
        {{.lite = false, .animationsDisabled = true, .slowMarker = "1.4.0+12", .versionCode = "1.4.0+12"},
         MotionReason::reduceMotion},
        {{.lite = true, .animationsDisabled = false, .slowMarker = "1.4.0+12", .versionCode = "1.4.0+12"},
         MotionReason::lite},
        {{.lite = false, .animationsDisabled = false, .slowMarker = "1.4.0+12", .versionCode = "1.4.0+12"},
         MotionReason::learnedSlow},
        {{.lite = false, .animationsDisabled = false, .slowMarker = "1.4.0+12", .versionCode = "1.4.1+13"},
         MotionReason::animate},
        {{.lite = false, .animationsDisabled = false, .slowMarker = std::nullopt, .versionCode = ""},
         MotionReason::animate},
        // An unknown version and an empty marker still match: the same unknown build ran slowly.
        {{.lite = false, .animationsDisabled = false, .slowMarker = "", .versionCode = ""},
         MotionReason::learnedSlow},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(decideMotion(c.inputs), c.expected) << motionReasonName(c.expected).toStdString();
    }
}

TEST(FrameRateGuard, DecidesOnceTheWindowHasPassed)
{
    {
        // 48th frame 2.1 s after the first: 47 frames in 2.1 s, about 22.4 per second.
        FrameRateGuard guard;
        // Times are in microseconds, so these 47 frames come 1 ms apart and span 46 ms, far short
        // of the window.
        for (int i = 0; i < 47; ++i)
            EXPECT_EQ(guard.addFrame(1'000'000 + i * 1000), std::nullopt);
        EXPECT_EQ(guard.addFrame(1'000'000 + 2'100'000), FrameRateGuard::Verdict::slow);
        // A decision never changes, however fast the frames come afterwards.
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(guard.addFrame(3'100'001 + i), FrameRateGuard::Verdict::slow);
    }
    {
        // Frames that all arrive within 1,999,999 µs leave it undecided.
        FrameRateGuard guard;
        // The loop sends 200 frames, the last at 1,990,000; the next call lands one microsecond
        // before the window ends.
        for (qint64 t = 0; t <= 1'999'999; t += 10'000)
            EXPECT_EQ(guard.addFrame(t), std::nullopt);
        EXPECT_EQ(guard.addFrame(1'999'999), std::nullopt);
        EXPECT_EQ(guard.decision(), std::nullopt);
        // A frame at exactly 2 s decides: about 100 per second.
        EXPECT_EQ(guard.addFrame(2'000'000), FrameRateGuard::Verdict::notSlow);
    }
    {
        // Exactly 24 per second is not slow; one frame fewer is.
        FrameRateGuard fast;
        FrameRateGuard slow;
        // The rate counts intervals, not frames. With the closing frame, fast has 49 frames and 48
        // intervals in 2 s, exactly 24 per second; slow has 47 intervals, 23.5 per second.
        for (int i = 0; i < 48; ++i)
            fast.addFrame(i);
        for (int i = 0; i < 47; ++i)
            slow.addFrame(i);
        EXPECT_EQ(fast.addFrame(2'000'000), FrameRateGuard::Verdict::notSlow);
        EXPECT_EQ(slow.addFrame(2'000'000), FrameRateGuard::Verdict::slow);
    }
}
