/*
 * Checks that a watched window counts as producing a frame while the frame is prepared, and that
 * it stops counting once the window has settled.
 */
#include <gtest/gtest.h>

#include "app/player/pip/pip_frame_watch.h"
#include "tests/support/qml_window.h"

TEST(PipFrameWatch, AWatchedWindowIsProducingDuringItsPolishAndNotAfter)
{
    QmlWindow view("Window { width: 200; height: 100; Rectangle { anchors.fill: parent; color: \"red\" } }");
    ASSERT_NE(view.window(), nullptr);
    PipFrameWatch::instance()->watch(view.window());
    QList<bool> duringFrames;
    QObject::connect(view.window(), &QQuickWindow::afterAnimating,
                     [&duringFrames] { duringFrames.append(PipFrameWatch::producing()); });
    view.settle();
    // Without this, the next check would also pass if no frame had run.
    ASSERT_FALSE(duringFrames.isEmpty());
    EXPECT_FALSE(duringFrames.contains(false));
    EXPECT_TRUE(spinUntil([] { return !PipFrameWatch::producing(); }));
}
