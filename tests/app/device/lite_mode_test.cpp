/*
 * Follows lite mode and the motion policy from stored text and device facts to their effects on
 * the image cache and on animation. The start functions read the store and set up process-wide
 * instances, which outlive a single test. Frame times flow from a timing source through a watcher
 * into the policy, which writes a marker when frames are slow. A later start compares that marker
 * with its own version to decide whether to animate.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/diagnostics/frame_timing_watcher.h"
#include "app/device/image_cache_budget.h"
#include "app/device/lite_mode_startup.h"
#include "app/device/lite_mode_store.h"
#include "app/device/lite_scope.h"
#include "app/device/memory_pressure_guard.h"
#include "app/device/motion_policy.h"
#include "app/platform/memory_pressure_source.h"
#include "app/stores/memory_store.h"
#include "tests/support/fake_device_capabilities.h"
#include "tests/support/run_task.h"

namespace {

// Counts writes, so a test can tell one write from two of the same value.
class MotionWriteCountingStore final : public KeyValueStore {
public:
    std::optional<QString> getString(const QString& key) const override { return inner.getString(key); }
    // Key and value are taken by value so that they live in the coroutine frame; references could
    // dangle once the task suspends.
    QCoro::Task<void> setString(QString key, QString value) override
    {
        // Counted before the inner write is awaited, so a write shows up here as soon as the
        // coroutine body runs.
        ++writes;
        auto write = inner.setString(key, value);
        co_await std::move(write);
    }
    // Removals are passed on without being counted as writes.
    QCoro::Task<void> remove(QString key) override
    {
        auto removal = inner.remove(key);
        co_await std::move(removal);
    }

    MemoryStore inner;
    int writes = 0;
};

// Plays back evenly spaced frame end times in microseconds. The last one is first + (count - 1) *
// step, so 41 frames at 50'000 span exactly 2 s.
class FakeFrames final : public FrameTimingSource {
public:
    void frames(qint64 first, int count, qint64 step)
    {
        for (int i = 0; i < count; ++i)
            emit frameFinished(first + i * step);
    }
};

} // namespace

TEST(LiteMode, SettingRoundTripsThroughTheStore)
{
    MemoryStore store;
    // An empty store reads as automatic.
    EXPECT_EQ(readLiteModeSetting(store), LiteModeSetting::automatic);
    runTask(saveLiteModeSetting(store, LiteModeSetting::on));
    EXPECT_EQ(store.getString("lite_mode"), "on");
    EXPECT_EQ(readLiteModeSetting(store), LiteModeSetting::on);
    // Text that matches no known setting falls back to automatic instead of failing.
    runTask(store.setString("lite_mode", "turbo"));
    EXPECT_EQ(readLiteModeSetting(store), LiteModeSetting::automatic);
}

TEST(LiteMode, StartUpInLiteModeLimitsImagesAndFixesTheScope)
{
    MemoryStore store;
    FakeDeviceCapabilities device;
    device.processors = 2;
    EXPECT_FALSE(startLiteMode(store, false, device)); // auto on a desktop
    EXPECT_FALSE(LiteScope::of());
    // No limits have been set, since lite mode did not start; this relies on the shared budget
    // still being at 0.
    EXPECT_EQ(ImageCacheBudget::instance().maxBytes(), 0);

    EXPECT_TRUE(startLiteMode(store, true, device)); // auto on a two-processor television
    EXPECT_TRUE(LiteScope::of());
    // 24 MiB, that is 24 * 1024 * 1024 bytes.
    EXPECT_EQ(ImageCacheBudget::instance().maxBytes(), 25'165'824);
    EXPECT_EQ(ImageCacheBudget::instance().maxImages(), 120);
    EXPECT_TRUE(MemoryPressureGuard::instance().installed());
    // The scope and the budget are shared by the whole process, so both go back to the state that
    // the first checks of this test expect.
    LiteScope::instance()->setActive(false);
    ImageCacheBudget::instance().setLimits(0, 0);
}

TEST(LiteMode, MemoryPressureClearsTheImagesOnceInstalled)
{
    MemoryPressureSource source;
    ImageCacheBudget& images = ImageCacheBudget::instance();
    QSignalSpy cleared(&images, &ImageCacheBudget::cleared);
    // A guard of its own instead of the shared instance, so it begins uninstalled and the first
    // signal has no effect.
    MemoryPressureGuard guard;
    emit source.memoryPressure();
    EXPECT_EQ(cleared.count(), 0);
    guard.install(source, images);
    guard.install(source, images); // registers once
    emit source.memoryPressure();
    EXPECT_EQ(cleared.count(), 1);
}

TEST(MotionPolicy, MarkerOfAnotherVersionNoLongerApplies)
{
    auto store = std::make_shared<MemoryStore>();
    runTask(store->setString("welcome_motion_still", "1.4.0+12"));
    FakeDeviceCapabilities device;
    EXPECT_EQ(startMotionPolicy(store, "1.4.0+12", false, device)->reason(), MotionReason::learnedSlow);
    EXPECT_EQ(startMotionPolicy(store, "1.4.1+13", false, device)->reason(), MotionReason::animate);
    // The marker no longer matches this version, so lite mode alone stops the motion.
    EXPECT_EQ(startMotionPolicy(store, "1.4.1+13", true, device)->reason(), MotionReason::lite);
    device.noAnimations = true;
    // The marker matches and lite mode is on, yet the device's wish for no animations outranks
    // both.
    EXPECT_EQ(startMotionPolicy(store, "1.4.0+12", true, device)->reason(), MotionReason::reduceMotion);
    EXPECT_EQ(MotionPolicy::instance()->reason(), MotionReason::reduceMotion);
}

TEST(MotionPolicy, SlowFramesFromTwoWatchersWriteTheMarkerOnce)
{
    auto store = std::make_shared<MotionWriteCountingStore>();
    MotionPolicy* policy =
        MotionPolicy::initialize(store, "1.4.0+12", [](const std::optional<QString>& marker) {
            // The store is still empty, so the marker arrives as nullopt and the policy begins by
            // animating.
            return MotionInputs{.slowMarker = marker, .versionCode = "1.4.0+12"};
        });
    ASSERT_TRUE(policy->animates());
    QSignalSpy changed(policy, &MotionPolicy::changed);

    FakeFrames frames;
    FrameTimingWatcher first(*policy, frames);
    FrameTimingWatcher second(*policy, frames);
    first.start();
    // Starting a watcher that already listens must do no harm.
    first.start();
    second.start();
    // 20 frames per second: both guards decide slow on the frame 2 s after the first.
    frames.frames(0, 41, 50'000);
    EXPECT_FALSE(first.isListening());
    EXPECT_FALSE(second.isListening());
    // The marker is written by a task that may finish after the frames were delivered, so wait for
    // it before counting.
    ASSERT_TRUE(spinUntil([&] { return store->getString("welcome_motion_still").has_value(); }));
    EXPECT_EQ(store->getString("welcome_motion_still"), "1.4.0+12");
    // Both watchers reach the slow verdict, but only the first report may write the marker and
    // signal a change.
    EXPECT_EQ(store->writes, 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(policy->reportedSlow());
    EXPECT_FALSE(policy->animates());
}

TEST(MotionPolicy, FastFramesStopTheWatchWithoutAReport)
{
    auto store = std::make_shared<MotionWriteCountingStore>();
    MotionPolicy* policy = MotionPolicy::initialize(
        store, "2.0.0", [](const std::optional<QString>&) { return MotionInputs{}; });
    FakeFrames frames;
    FrameTimingWatcher watcher(*policy, frames);
    frames.frames(0, 100, 16'667); // not started: ignored
    watcher.start();
    // The last frame comes 149 * 16'667 µs, about 2.48 s, after the first, long enough for a
    // verdict, and the watcher then stops listening by itself.
    frames.frames(5'000'000, 150, 16'667); // 60 per second for 2.5 s
    EXPECT_FALSE(watcher.isListening());
    watcher.start();
    // Five frames per second would be slow for a fresh watcher, but starting again does not reopen
    // a decision already made.
    frames.frames(10'000'000, 100, 200'000); // its guard has decided already
    EXPECT_FALSE(policy->reportedSlow());
    EXPECT_EQ(store->writes, 0);
}
