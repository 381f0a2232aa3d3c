/*
 * Loads small QML windows around AppFrame and checks the title bar, window buttons, resize zones
 * and tooltips as they end up on screen. Clicks on the items go through a real WindowManagerFrame
 * into a FakeWindowShell, whose call list the tests compare. State comes back the other way: the
 * shell emits windowEvent, the frame takes it over and the QML follows, so tests let the window
 * settle or poll before they look. The installed frame, lite mode and the tooltip switch are
 * shared by the whole process, so a test has to leave them as it found them.
 */
#include <QQmlComponent>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "app/device/lite_scope.h"
#include "app/window/resize_safe_tooltips.h"
#include "app/window/tooltip_switch.h"
#include "app/window/window_frame.h"
#include "app/window/window_manager_frame.h"
#include "tests/app/window/fake_window_shell.h"
#include "tests/support/fake_player_clock.h"
#include "tests/support/qml_window.h"

namespace {

// The custom frame over a fake shell, installed as the process-wide frame for one test.
class CustomFrame {
public:
    // The members are built before this body runs, so the frame is complete when it becomes the
    // process-wide one.
    CustomFrame() { setWindowFrame(&frame); }
    // Runs before the members are destroyed: nothing can reach the frame through the global
    // pointer while it goes away.
    ~CustomFrame() { setWindowFrame(nullptr); }
    // Must stay declared before the frame, which keeps using the shell it is given; members are
    // destroyed in reverse, so the shell goes last.
    FakeWindowShell shell;
    WindowManagerFrame frame{shell};
};

const QByteArray framedWindow = R"(
Window {
    width: 800; height: 500
    property alias appFrame: appFrame
    AppFrame {
        id: appFrame
        objectName: "app-frame"
        anchors.fill: parent
        versionLabel: "v1.2.3"
        Rectangle { objectName: "page"; anchors.fill: parent; color: "navy" }
    }
}
)";

// An item that does not exist counts as not shown, so a false result alone does not prove that the
// bar was built and then hidden. isVisible also takes hidden parents into account.
bool titleBarShown(const QmlWindow& w)
{
    QQuickItem* bar = w.item("title-bar-drag");
    return bar && bar->isVisible();
}

TEST(AppFrameTest, WithTheSystemFrameOnlyTheContentShows)
{
    QmlWindow w(framedWindow);
    ASSERT_TRUE(w.settle());
    EXPECT_FALSE(titleBarShown(w));
    // No title bar takes any space, so the page gets the full window height.
    EXPECT_EQ(w.item("page")->height(), 500);
}

TEST(AppFrameTest, CustomFrameShowsTheTitleBarWithItsElementsAndHidesItInFullscreen)
{
    CustomFrame custom;
    QmlWindow w(framedWindow);
    ASSERT_TRUE(w.settle());
    ASSERT_TRUE(titleBarShown(w));
    for (const char* key : {"app-version", "window-minimize", "window-maximize", "window-close"})
        EXPECT_NE(w.item(key), nullptr) << key;
    // The title bar takes 36 of the 500 pixels, which leaves 464 for the page; in fullscreen the
    // page gets them back.
    EXPECT_EQ(w.item("page")->height(), 500 - 36);
    EXPECT_EQ(w.item("app-version")->property("text").toString(), "v1.2.3");

    // Only the event is sent, with no call to the frame, as when the system itself puts the window
    // in fullscreen.
    emit custom.shell.windowEvent(WindowShell::Event::enteredFullscreen);
    ASSERT_TRUE(w.settle());
    EXPECT_FALSE(titleBarShown(w));
    EXPECT_EQ(w.item("page")->height(), 500);
}

TEST(AppFrameTest, MiddleButtonFollowsMaximizedAndButtonsReachTheFrame)
{
    CustomFrame custom;
    QmlWindow w(framedWindow);
    ASSERT_TRUE(w.settle());
    QQuickItem* middle = w.item("window-maximize");
    EXPECT_EQ(middle->property("label").toString(), "Maximizar");
    EXPECT_EQ(middle->property("glyph").toString(), "maximize");
    // The click reaches the shell's maximize(), which emits the maximized event before it returns;
    // the label and glyph can therefore be checked without settling.
    w.click(middle);
    EXPECT_EQ(custom.shell.calls.last(), "maximize");
    EXPECT_EQ(middle->property("label").toString(), "Restaurar");
    EXPECT_EQ(middle->property("glyph").toString(), "restore");
    w.click(w.item("window-minimize"));
    w.click(w.item("window-close"));
    // Entry 0 is the earlier "maximize", so the comparison starts at 1.
    EXPECT_EQ(custom.shell.calls.mid(1), QStringList({"minimize", "close"}));
}

TEST(AppFrameTest, EdgesAndCornersResizeTheWindowUnlessItFillsTheScreen)
{
    CustomFrame custom;
    QmlWindow w(framedWindow);
    ASSERT_TRUE(w.settle());
    const struct {
        const char* key;
        Qt::Edges edges;
    } zones[] = {
        {"resize-left", Qt::LeftEdge},
        {"resize-right", Qt::RightEdge},
        {"resize-top", Qt::TopEdge},
        {"resize-bottom", Qt::BottomEdge},
        {"resize-top-left", Qt::TopEdge | Qt::LeftEdge},
        {"resize-top-right", Qt::TopEdge | Qt::RightEdge},
        {"resize-bottom-left", Qt::BottomEdge | Qt::LeftEdge},
        {"resize-bottom-right", Qt::BottomEdge | Qt::RightEdge},
    };
    for (const auto& zone : zones) {
        QQuickItem* item = w.item(zone.key);
        ASSERT_NE(item, nullptr) << zone.key;
        w.click(item);
        // The edges are recorded as the number of their combined flags: top is 1 and left is 2, so
        // the top-left corner gives "resize 3".
        EXPECT_EQ(custom.shell.calls.last(), QStringLiteral("resize %1").arg(int(zone.edges))) << zone.key;
    }
    // The top edge lies over the title bar; just below it the bar takes the press.
    const int before = int(custom.shell.calls.size());
    // x = 400 is the middle of the window, far from the corners and the buttons, so only the
    // height decides which item gets the press. At y = 2 one resize is added; at y = 10 the count
    // stays the same, since a click without movement starts no drag.
    QTest::mouseClick(w.window(), Qt::LeftButton, {}, QPoint(400, 2));
    EXPECT_EQ(custom.shell.calls.size(), before + 1);
    QTest::mouseClick(w.window(), Qt::LeftButton, {}, QPoint(400, 10));
    EXPECT_EQ(custom.shell.calls.size(), before + 1);

    w.click(w.item("window-maximize"));
    ASSERT_TRUE(w.settle());
    EXPECT_FALSE(w.item("resize-left")->isVisible());
    // The fake's own maximized flag stays true here: the zones come back because of the event
    // alone.
    emit custom.shell.windowEvent(WindowShell::Event::unmaximized);
    ASSERT_TRUE(w.settle());
    EXPECT_TRUE(w.item("resize-left")->isVisible());
}

TEST(AppFrameTest, TheTitleBarKeepsItsOrderInARightToLeftLanguage)
{
    CustomFrame custom;
    QmlWindow w(R"(
Window {
    width: 800; height: 500
    Item {
        anchors.fill: parent
        LayoutMirroring.enabled: true
        LayoutMirroring.childrenInherit: true
        AppFrame { anchors.fill: parent; title: "قناة"; versionLabel: "v1.2.3" }
    }
}
)");
    ASSERT_TRUE(w.settle());
    // The drag area fills everything left of the buttons, which stay at the right edge.
    const QQuickItem* drag = w.item("title-bar-drag");
    EXPECT_EQ(drag->mapToScene(QPointF()).x(), 0);
    // Three buttons of 46 pixels leave 800 - 138 = 662 for the drag area, and the close button
    // starts at 754.
    EXPECT_EQ(drag->width(), 800 - 3 * 46);
    EXPECT_EQ(w.item("window-close")->mapToScene(QPointF()).x(), 800 - 46);
    const QQuickItem* version = w.item("app-version");
    EXPECT_TRUE(version->isVisible());
    // Maps the label's right end, not its origin: it must touch the first button at 662 although
    // mirroring is on for the whole parent.
    EXPECT_EQ(version->mapToScene(QPointF(version->width(), 0)).x(), 800 - 3 * 46);
}

// %1 takes "true" or "false" for allowControlsHosts. The host sits in the first page of a stack,
// so coverHost can hide it by pushing an empty page over it.
const QByteArray hostedWindow = R"(
Window {
    width: 800; height: 500
    function coverHost() { stack.push(coverPage) }
    Component { id: coverPage; Item {} }
    AppFrame {
        anchors.fill: parent
        allowControlsHosts: %1
        StackView {
            id: stack
            anchors.fill: parent
            initialItem: Item {
                WindowControlsHost {
                    objectName: "host"
                    width: 140; height: 36
                    WindowControls { frame: parent.scope ? parent.scope.frame : null }
                }
            }
        }
    }
}
)";

TEST(AppFrameTest, AHostHidesTheTitleBarAFrameLaterAndACoveringPageBringsItBack)
{
    CustomFrame custom;
    QmlWindow w(QString::fromLatin1(hostedWindow).arg("true").toUtf8());
    ASSERT_NE(w.window(), nullptr);
    // The bar can still be up when the window has just loaded, so this polls for the change
    // instead of checking once.
    ASSERT_TRUE(spinUntil([&] { return !titleBarShown(w); }));

    // The host's page is covered, and hidden once the transition ends.
    QMetaObject::invokeMethod(w.window(), "coverHost");
    EXPECT_TRUE(spinUntil([&] { return titleBarShown(w); }));
}

TEST(AppFrameTest, AHostBuiltBeforeTheCustomFrameArrivesHidesTheTitleBarOnceItDoes)
{
    QmlWindow w(QString::fromLatin1(hostedWindow).arg("true").toUtf8());
    ASSERT_TRUE(w.settle());
    EXPECT_FALSE(titleBarShown(w));
    // Created after the window on purpose: the QML is already loaded when the frame is replaced.
    CustomFrame custom;
    // Under the system frame the bar is hidden anyway, so the next wait alone would pass at once.
    // A visible close button shows that the custom frame has arrived.
    EXPECT_TRUE(spinUntil([&] { return w.item("window-close") && w.item("window-close")->isVisible(); }));
    EXPECT_TRUE(spinUntil([&] { return !titleBarShown(w); })) << "the host hides the title bar";
}

TEST(AppFrameTest, HostsNeverHideTheTitleBarWhenNotAllowedOrInLiteMode)
{
    CustomFrame custom;
    {
        QmlWindow w(QString::fromLatin1(hostedWindow).arg("false").toUtf8());
        // Polling for a visible bar could succeed before a late hide, so the window settles first
        // and is checked afterwards.
        ASSERT_TRUE(w.settle(5));
        EXPECT_TRUE(titleBarShown(w));
    }
    LiteScope::instance()->setActive(true);
    {
        QmlWindow w(QString::fromLatin1(hostedWindow).arg("true").toUtf8());
        ASSERT_TRUE(w.settle(5));
        EXPECT_TRUE(titleBarShown(w));
    }
    LiteScope::instance()->setActive(false);
}

TEST(AppFrameTest, TooltipsStayHiddenThroughABurstOfResizes)
{
    QmlWindow w(R"(
Window {
    width: 600; height: 400
    ResizeSafeTooltips { objectName: "resize-tooltips"; quietMs: 150 }
}
)");
    ASSERT_NE(w.window(), nullptr);
    auto* tooltips = qobject_cast<ResizeSafeTooltips*>(w.item("resize-tooltips"));
    ASSERT_NE(tooltips, nullptr);
    auto clock = std::make_shared<FakePlayerClock>();
    // The fake clock goes in before the first resize, so the quiet period runs on the time that
    // the test advances.
    tooltips->setClock(clock);
    const auto allowed = [] { return TooltipSwitch::instance()->allowed(); };
    ASSERT_TRUE(allowed());

    // Four resizes 100 ms apart, twice the quiet period in all. The window reports its new
    // width at once but announces it from the event loop: that is what the watcher hears.
    QSignalSpy widths(w.window(), &QWindow::widthChanged);
    for (int i = 1; i < 5; ++i) {
        w.window()->resize(600 + 10 * i, 400);
        ASSERT_TRUE(spinUntil([&] { return widths.size() == i; }));
        EXPECT_FALSE(allowed()) << i;
        clock->advance(std::chrono::milliseconds(100));
        // Each resize has to restart the 150 ms. Counted from the first one alone, the period
        // would be over in the second round, when 200 ms have passed.
        EXPECT_FALSE(allowed()) << i;
    }
    // The last resize was 100 ms ago: 49 more make 149, still quiet, and the next one reaches 150.
    clock->advance(std::chrono::milliseconds(49));
    EXPECT_FALSE(allowed());
    clock->advance(std::chrono::milliseconds(1));
    EXPECT_TRUE(allowed());
}

}  // namespace
