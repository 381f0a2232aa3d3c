/*
 * Runs the two preview styles in a QML window and checks that the motion policy decides whether
 * their loops run. Each test makes the policy first, then the window, and reads the QML properties
 * running and t from the previews and their painters. The policy belongs to the whole process, so
 * the fixture replaces it after each test.
 */
#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/device/motion_policy.h"
#include "app/stores/memory_store.h"
#include "tests/support/qml_window.h"

namespace {

// Makes the process's motion policy for one test: animating, or stopped by the desktop.
MotionPolicy* homePreviewPolicy(bool animationsDisabled)
{
    // The store is a new in-memory one, so no setting carries over from an earlier policy; the
    // callback ignores its argument and reports just the desktop's flag.
    return MotionPolicy::initialize(std::make_shared<MemoryStore>(), QStringLiteral("1"),
                                    [animationsDisabled](const std::optional<QString>&) {
                                        MotionInputs inputs;
                                        inputs.animationsDisabled = animationsDisabled;
                                        return inputs;
                                    });
}

const QByteArray homePreviewWindow = R"(
    AppWindow {
        width: 400
        height: 300
        Row {
            HomeViewPreview { objectName: "classic"; style: "classic"; width: 160; height: 100 }
            HomeViewPreview { objectName: "enhanced"; style: "enhanced"; width: 160; height: 100; radius: 8 }
        }
    })";

} // namespace

class HomeViewPreviewTest : public ::testing::Test {
protected:
    // Later tests find an animating policy, as a process without one would.
    void TearDown() override { homePreviewPolicy(false); }
};

TEST_F(HomeViewPreviewTest, TheLoopRunsAndStopsAtTheStillFrameWhenMotionIsReduced)
{
    MotionPolicy* policy = homePreviewPolicy(false);
    QmlWindow view(homePreviewWindow);
    ASSERT_NE(view.window(), nullptr);
    // While a loop runs, the window's frames are timed for the policy (at most 2 s: then the
    // verdict is in).
    const auto watching = [&view](const char* style) {
        // The watcher is looked up anew at each call. One that doesn't exist counts as not
        // watching, so the later check holds whether it was destroyed or switched off.
        QObject* watch = view.item(style)->findChild<QObject*>(QStringLiteral("home-view-frame-watch"));
        return watch && watch->property("watching").toBool();
    };
    EXPECT_TRUE(watching("classic"));
    EXPECT_TRUE(watching("enhanced"));
    for (const char* style : {"classic", "enhanced"}) {
        SCOPED_TRACE(style);
        QQuickItem* preview = view.item(style);
        ASSERT_TRUE(preview);
        EXPECT_TRUE(preview->property("running").toBool());
        const double first = preview->property("t").toDouble();
        // Waits for a change and not for a set value, as the time between frames varies; an
        // advancing t is what proves that the loop runs.
        ASSERT_TRUE(spinUntil([&] { return preview->property("t").toDouble() != first; }));
        QObject* painter = view.find(QStringLiteral("home-view-painter-") + style);
        ASSERT_TRUE(painter);
        // Both values are read without running the event loop in between, so no animation step can
        // part them.
        EXPECT_EQ(painter->property("t").toDouble(), preview->property("t").toDouble());
    }
    // Slow frames stop decorative motion: both hold t = 0.3.
    runTask(policy->reportSlow());
    for (const char* style : {"classic", "enhanced"}) {
        QQuickItem* preview = view.item(style);
        EXPECT_FALSE(preview->property("running").toBool());
        EXPECT_FALSE(watching(style));
        EXPECT_DOUBLE_EQ(view.find(QStringLiteral("home-view-painter-") + style)->property("t").toDouble(),
                         0.3);
    }
    EXPECT_TRUE(view.settle());
}

TEST_F(HomeViewPreviewTest, TheDesktopsRequestHoldsTheStillFrameFromTheStart)
{
    homePreviewPolicy(true);
    QmlWindow view(homePreviewWindow);
    ASSERT_NE(view.window(), nullptr);
    // Nothing has to stop here, unlike in the test above: the flag is already set when the
    // previews are created.
    EXPECT_TRUE(view.settle());
    for (const char* style : {"classic", "enhanced"}) {
        SCOPED_TRACE(style);
        EXPECT_FALSE(view.item(style)->property("running").toBool());
        EXPECT_DOUBLE_EQ(view.find(QStringLiteral("home-view-painter-") + style)->property("t").toDouble(),
                         0.3);
    }
}
