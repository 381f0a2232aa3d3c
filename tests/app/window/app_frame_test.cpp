#include <QQmlComponent>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

#include "app/app/lite_scope.h"
#include "app/window/tooltip_switch.h"
#include "app/window/window_frame.h"
#include "app/window/window_manager_frame.h"
#include "tests/app/window/fake_window_shell.h"
#include "tests/support/qml_window.h"

namespace {

// The custom frame over a fake shell, installed as the process-wide frame for one test.
class CustomFrame {
public:
    CustomFrame() { setWindowFrame(&frame); }
    ~CustomFrame() { setWindowFrame(nullptr); }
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
    EXPECT_EQ(w.item("page")->height(), 500 - 36);
    EXPECT_EQ(w.item("app-version")->property("text").toString(), "v1.2.3");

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
    w.click(middle);
    EXPECT_EQ(custom.shell.calls.last(), "maximize");
    EXPECT_EQ(middle->property("label").toString(), "Restaurar");
    EXPECT_EQ(middle->property("glyph").toString(), "restore");
    w.click(w.item("window-minimize"));
    w.click(w.item("window-close"));
    EXPECT_EQ(custom.shell.calls.mid(1), QStringList({"minimize", "close"}));
}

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
    ASSERT_TRUE(spinUntil([&] { return !titleBarShown(w); }));

    // The host's page is covered, and hidden once the transition ends.
    QMetaObject::invokeMethod(w.window(), "coverHost");
    EXPECT_TRUE(spinUntil([&] { return titleBarShown(w); }));
}

TEST(AppFrameTest, HostsNeverHideTheTitleBarWhenNotAllowedOrInLiteMode)
{
    CustomFrame custom;
    {
        QmlWindow w(QString::fromLatin1(hostedWindow).arg("false").toUtf8());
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
    ResizeSafeTooltips { quietMs: 150 }
}
)");
    ASSERT_NE(w.window(), nullptr);
    ASSERT_TRUE(TooltipSwitch::instance()->allowed());
    for (int i = 1; i < 5; ++i) {
        w.window()->resize(600 + 10 * i, 400);
        ASSERT_TRUE(spinUntil([&] { return w.window()->width() == 600 + 10 * i; }));
        QTest::qWait(60);
        EXPECT_FALSE(TooltipSwitch::instance()->allowed()) << i;
    }
    EXPECT_TRUE(spinUntil([] { return TooltipSwitch::instance()->allowed(); }, std::chrono::seconds(2)));
}

}  // namespace
