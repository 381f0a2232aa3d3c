#include <QKeyEvent>
#include <gtest/gtest.h>

#include "app/tv/tv_focus_root.h"
#include "tests/support/qml_window.h"

namespace {

// A window holding the focus root and `content`.
QByteArray tvRootWindow(const QByteArray& content)
{
    return R"(
        Window {
            width: 1280
            height: 720
            TvFocusRoot { id: root; objectName: "root"; anchors.fill: parent; active: TelevisionScope.active }
            TvFocusRing { root: root; parent: Overlay.overlay }
            )" +
           content + "\n}";
}

QString tvFocusedName(const QmlWindow& view)
{
    QQuickItem* focused = view.focused();
    return focused ? focused->objectName() : QStringLiteral("<none>");
}

const QByteArray tvButtonGrid = R"(
    Column {
        x: 40; y: 40; spacing: 20
        Row {
            spacing: 20
            Button { objectName: "a"; text: "A"; width: 160 }
            Button { id: bb; objectName: "b"; text: "B"; width: 160 }
        }
        Row {
            spacing: 20
            Button { objectName: "c"; text: "C"; width: 160 }
            TextField { objectName: "field"; width: 160 }
        }
    }
    property int clicksOfB: 0
    Connections { target: bb; function onClicked() { clicksOfB++ } }
)";

} // namespace

TEST(TvFocusRoot, FirstPressFocusesTheFirstElementPreferringTheInitialRegion)
{
    TelevisionMode tv;
    const struct {
        const char* name;
        QByteArray content;
        int key;
        const char* first;
    } cases[] = {
        {"reading order",
         "Button { objectName: \"low\"; y: 300; x: 10 } Button { objectName: \"top\"; y: 20; x: 400 }",
         Qt::Key_Down, "top"},
        {"initial region first",
         "Button { objectName: \"top\"; y: 20 } TvInitialFocus { y: 300; Button { objectName: \"marked\" } }",
         Qt::Key_Right, "marked"},
        {"OK too", "Button { objectName: \"only\"; y: 200 }", Qt::Key_Return, "only"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QmlWindow view(tvRootWindow(c.content));
        ASSERT_TRUE(view.window());
        view.press(c.key);
        EXPECT_EQ(tvFocusedName(view), QLatin1String(c.first));
    }
}

TEST(TvFocusRoot, ArrowsMoveTheFocusAndOkActivates)
{
    TelevisionMode tv;
    QmlWindow view(tvRootWindow(tvButtonGrid));
    ASSERT_TRUE(view.window());
    view.press(Qt::Key_Down);
    EXPECT_EQ(tvFocusedName(view), "a");
    const struct {
        int key;
        const char* focus;
    } walk[] = {{Qt::Key_Right, "b"}, {Qt::Key_Right, "b"}, {Qt::Key_Down, "field"},
                {Qt::Key_Left, "c"},  {Qt::Key_Up, "a"},    {Qt::Key_Right, "b"}};
    for (const auto& step : walk) {
        view.press(step.key);
        EXPECT_EQ(tvFocusedName(view), QLatin1String(step.focus)) << step.key;
    }
    view.press(Qt::Key_Return);
    view.press(Qt::Key_Select);
    EXPECT_EQ(view.window()->property("clicksOfB").toInt(), 2);

    // The ring surrounds the focused button; never a field.
    auto* root = view.find<TvFocusRoot>("root");
    QQuickItem* ring = view.item("tv-focus-ring");
    ASSERT_TRUE(root && ring);
    QQuickItem* b = view.item("b");
    EXPECT_TRUE(ring->isVisible());
    EXPECT_EQ(root->ringRect(),
              b->mapRectToScene(QRectF(0, 0, b->width(), b->height())).adjusted(-3, -3, 3, 3));
    view.press(Qt::Key_Down);
    ASSERT_EQ(tvFocusedName(view), "field");
    EXPECT_FALSE(ring->isVisible());
}

TEST(TvFocusRoot, NoRingAroundAListHoldingTheFocusButAroundItsRow)
{
    // A list keeps the focus when its focused row is made anew (a shelf being rebuilt): the ring
    // waits for the row instead of framing the whole list.
    TelevisionMode tv;
    QmlWindow view(tvRootWindow(R"(
        ListView {
            objectName: "list"; x: 40; y: 40; width: 700; height: 120; orientation: ListView.Horizontal
            model: 3
            currentIndex: -1
            delegate: Button { objectName: "row" + index; width: 200; height: 100; text: index }
        })"));
    ASSERT_TRUE(view.window());
    auto* root = view.find<TvFocusRoot>("root");
    QQuickItem* list = view.item("list");
    ASSERT_TRUE(root && list);
    list->forceActiveFocus();
    ASSERT_EQ(tvFocusedName(view), "list");
    EXPECT_FALSE(root->ringVisible());
    view.press(Qt::Key_Right);
    ASSERT_EQ(tvFocusedName(view), "row0");
    EXPECT_TRUE(root->ringVisible());
}

TEST(TvFocusRoot, InertOutsideTelevisionMode)
{
    QmlWindow view(tvRootWindow("Button { objectName: \"a\" } Button { objectName: \"b\"; x: 300 }"));
    ASSERT_TRUE(view.window());
    view.press(Qt::Key_Down);
    EXPECT_TRUE(!view.focused() || !view.focused()->activeFocusOnTab());
    view.item("a")->forceActiveFocus();
    view.press(Qt::Key_Right);
    EXPECT_EQ(tvFocusedName(view), "a");
    EXPECT_FALSE(view.item("tv-focus-ring")->isVisible());
}

TEST(TvFocusRoot, StaysInsideAnOpenDialogAndBackClosesIt)
{
    TelevisionMode tv;
    for (const int back : {int(Qt::Key_Back), int(Qt::Key_Escape), int(Qt::Key_Backspace)}) {
        SCOPED_TRACE(back);
        QmlWindow view(tvRootWindow(R"(
            Button { objectName: "below"; x: 900; y: 300 }
            Popup {
                objectName: "dialog"; modal: true; focus: true; x: 100; y: 100; width: 500; height: 300
                closePolicy: Popup.CloseOnEscape
                Component.onCompleted: open()
                Row { Button { objectName: "one" } Button { objectName: "two" } }
            })"));
        ASSERT_TRUE(view.window());
        QObject* dialog = view.find<QObject>("dialog");
        ASSERT_TRUE(spinUntil([&] { return dialog->property("opened").toBool(); }));
        view.press(Qt::Key_Right);
        EXPECT_EQ(tvFocusedName(view), "one");
        view.press(Qt::Key_Right);
        EXPECT_EQ(tvFocusedName(view), "two");
        // The button outside lies to the right too, but under the dialog.
        view.press(Qt::Key_Right);
        EXPECT_EQ(tvFocusedName(view), "two");
        view.press(back);
        EXPECT_TRUE(spinUntil([&] { return !dialog->property("visible").toBool(); }));
    }
}

TEST(TvFocusRoot, BackLeavesAPageAndArrowsScrollTheChosenItemIntoView)
{
    TelevisionMode tv;
    QmlWindow view(tvRootWindow(R"(
        StackView {
            objectName: "stack"; anchors.fill: parent; focus: true
            initialItem: Flickable {
                objectName: "list"; contentHeight: 20 * 100; focus: true
                Column { Repeater { model: 20; Button { objectName: "row" + index; height: 100; width: 200 } } }
            }
            Component { id: page; Item { Button { objectName: "page-button" } } }
            Component.onCompleted: push(page, StackView.Immediate)
        })"));
    ASSERT_TRUE(view.window());
    QObject* stack = view.find<QObject>("stack");
    view.press(Qt::Key_Down);
    EXPECT_EQ(tvFocusedName(view), "page-button");
    view.press(Qt::Key_Back);
    ASSERT_TRUE(spinUntil(
        [&] { return stack->property("depth").toInt() == 1 && !stack->property("busy").toBool(); }));
    view.press(Qt::Key_Down);
    for (int i = 0; i < 12; ++i)
        view.press(Qt::Key_Down);
    EXPECT_EQ(tvFocusedName(view), "row12");
    QQuickItem* list = view.item("list");
    const QRectF shown = view.focused()->mapRectToItem(list, QRectF(0, 0, 200, 100));
    EXPECT_GE(shown.top(), 0);
    EXPECT_LE(shown.bottom(), list->height());
}
