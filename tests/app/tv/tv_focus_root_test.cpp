#include <functional>

#include <QKeyEvent>
#include <gtest/gtest.h>

#include "app/tv/tv_focus_ring.h"
#include "app/tv/tv_focus_root.h"
#include "app/tv/tv_remote_keys.h"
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
              b->mapRectToScene(QRectF(0, 0, b->width(), b->height())).adjusted(-TvFocusRing::outset, -TvFocusRing::outset, TvFocusRing::outset,
                                                                      TvFocusRing::outset));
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
        }
        Column { objectName: "shelf"; x: 40; y: 300; Button { objectName: "card"; text: "card" } })"));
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

    // Nor around a plain group of controls that holds the focus (a shelf whose card went).
    view.item("shelf")->forceActiveFocus();
    ASSERT_EQ(tvFocusedName(view), "shelf");
    EXPECT_FALSE(root->ringVisible());
    view.press(Qt::Key_Down);
    ASSERT_EQ(tvFocusedName(view), "card");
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

TEST(TvFocusRoot, ARemoteReceiversInfoAndContextMenuKeysReachTheScreenAsInfoAndMenu)
{
    TelevisionMode tv;
    QmlWindow view(tvRootWindow(R"(
        property var keys: []
        Item {
            objectName: "screen"; focus: true; width: 100; height: 100
            Keys.onPressed: (event) => { keys.push(event.key); event.accepted = true }
        }
    )"));
    ASSERT_TRUE(view.window());
    view.item("screen")->forceActiveFocus();
    // Qt 6.4 has no key for these keysyms: they arrive as Key_unknown with the keysym beside it.
    const struct {
        quint32 keysym;
        int expected;
    } cases[] = {{0x10081166, Qt::Key_Info}, {0x100811b6, Qt::Key_Menu}, {0x10081234, Qt::Key_unknown}};
    for (const auto& one : cases) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, 500, one.keysym, 0);
        QCoreApplication::sendEvent(view.window(), &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, 500, one.keysym, 0);
        QCoreApplication::sendEvent(view.window(), &release);
        EXPECT_TRUE(press.isAccepted()) << Qt::hex << one.keysym;
    }
    const QVariantList keys = view.window()->property("keys").toList();
    ASSERT_EQ(keys.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(keys[i].toInt(), cases[i].expected) << i;
    // The keyboard's own Menu key stands as it is.
    EXPECT_EQ(tvRemoteKeyForNative(Qt::Key_Menu, 0x10081166), 0);
}

TEST(TvFocusRoot, GroupsLinkTheHeaderRailAndContentAndAreEnteredWhereTheyWereLeft)
{
    // A home: the rail down the left side from the top, the header right of it, the content
    // below the header. The rail's second entry is the section shown.
    TelevisionMode tv;
    QmlWindow view(tvRootWindow(R"(
        Column {
            id: rail; objectName: "rail"; x: 0; y: 0; width: 80; spacing: 10
            TvFocusGroup.enabled: true; TvFocusGroup.selectedFirst: true; TvFocusGroup.up: header
            Repeater {
                model: 5
                Button {
                    required property int index
                    readonly property bool selected: index === 1
                    objectName: "rail" + index; width: 60; height: 60
                }
            }
        }
        Row {
            id: header; objectName: "header"; x: 100; y: 10; spacing: 10
            TvFocusGroup.enabled: true
            Button { objectName: "brand"; width: 100; height: 40 }
            Item { width: 700; height: 40 }
            Button { objectName: "settings"; width: 100; height: 40 }
        }
        Grid {
            objectName: "content"; x: 100; y: 100; columns: 3; spacing: 20
            TvFocusGroup.enabled: true; TvFocusGroup.up: header
            Repeater { model: 6; Button { required property int index; objectName: "tile" + index; width: 150; height: 150 } }
        }
    )"));
    ASSERT_TRUE(view.window());
    // A repeater's items are no object children of the window: found by the item tree.
    const std::function<QQuickItem*(QQuickItem*)> tile4 = [&](QQuickItem* item) -> QQuickItem* {
        if (item->objectName() == QLatin1String("tile4")) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = tile4(child)) return found;
        return nullptr;
    };
    QQuickItem* start = tile4(view.window()->contentItem());
    ASSERT_TRUE(start);
    start->forceActiveFocus(Qt::TabFocusReason);
    const struct {
        int key;
        const char* focus;
    } walk[] = {
        // Up from the content's top row reaches the header, not the rail entry above-left.
        {Qt::Key_Up, "tile1"}, {Qt::Key_Up, "brand"},
        // Back down: the content where it was left.
        {Qt::Key_Down, "tile1"},
        // Left from the content enters the rail at the section shown, not the nearest entry.
        {Qt::Key_Left, "tile0"}, {Qt::Key_Left, "rail1"},
        // Up from the rail's top reaches the header.
        {Qt::Key_Up, "rail0"}, {Qt::Key_Up, "brand"},
        // Right from the rail goes back to the tile it was left from.
        {Qt::Key_Down, "tile0"}, {Qt::Key_Left, "rail1"}, {Qt::Key_Down, "rail2"}, {Qt::Key_Right, "tile0"},
    };
    for (const auto& step : walk) {
        view.press(step.key);
        EXPECT_EQ(tvFocusedName(view), QLatin1String(step.focus)) << step.key << " to " << step.focus;
    }
}

TEST(TvFocusRoot, AnArrowFromAControlInsideAListsRowMovesToTheNextRowsControlWithItsRing)
{
    // The page's list of shelves would take Down itself and leave the focus on the shelf row.
    TelevisionMode tv;
    QmlWindow view(tvRootWindow(R"(
        ListView {
            objectName: "page"; x: 40; y: 40; width: 600; height: 400; clip: true
            model: 10
            delegate: Row {
                required property int index
                objectName: "shelf" + index; spacing: 10; height: 110
                Button { objectName: "card-" + parent.index + "-0"; width: 100; height: 100 }
                Button { objectName: "card-" + parent.index + "-1"; width: 100; height: 100 }
            }
        }
    )"));
    ASSERT_TRUE(view.window());
    auto* root = view.find<TvFocusRoot>("root");
    view.press(Qt::Key_Down);
    ASSERT_EQ(tvFocusedName(view), "card-0-0");
    view.press(Qt::Key_Right);
    for (int row = 1; row <= 6; ++row) {
        view.press(Qt::Key_Down);
        EXPECT_EQ(tvFocusedName(view), QStringLiteral("card-%1-1").arg(row));
        EXPECT_TRUE(root->ringVisible()) << row;
    }
    for (int row = 5; row >= 0; --row) {
        view.press(Qt::Key_Up);
        EXPECT_EQ(tvFocusedName(view), QStringLiteral("card-%1-1").arg(row));
        EXPECT_TRUE(root->ringVisible()) << row;
    }
}

TEST(TvFocusRoot, BackToAPageThatWasMadeAnewReturnsToTheControlThatLeftIt)
{
    // OK on a list's row replaces the page; Back makes the list again, scrolled back to its
    // start, and the focus returns to that row, not to the page's first control.
    TelevisionMode tv;
    QmlWindow view(tvRootWindow(R"(
        Loader {
            id: pages; objectName: "pages"; anchors.fill: parent; focus: true
            property bool detail: false
            sourceComponent: detail ? detailPage : listPage
            Keys.onEscapePressed: (event) => { event.accepted = detail; detail = false }
        }
        Component {
            id: listPage
            ListView {
                objectName: "rows"; focus: true; model: 30; clip: true
                delegate: Button {
                    required property int index
                    objectName: "row"; text: "row " + index; width: 300; height: 80
                    onClicked: pages.detail = true
                }
            }
        }
        Component { id: detailPage; Item { Button { objectName: "play"; focus: true } } }
    )"));
    ASSERT_TRUE(view.window());
    view.press(Qt::Key_Down);
    for (int i = 0; i < 12; ++i)
        view.press(Qt::Key_Down);
    // A row far enough down that the list made anew shows it only once scrolled to it.
    const QString row = view.focused()->property("text").toString();
    ASSERT_GE(row.mid(4).toInt(), 12) << row.toStdString();
    view.press(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return tvFocusedName(view) == "play"; }));
    view.press(Qt::Key_Back);
    EXPECT_TRUE(spinUntil([&] {
        view.window()->update();
        QQuickItem* focused = view.focused();
        return focused && focused->property("text").toString() == row;
    })) << tvFocusedName(view).toStdString();
    auto* root = view.find<TvFocusRoot>("root");
    EXPECT_TRUE(root->ringVisible());
}

TEST(TvFocusRoot, ACardScrolledOutOfAnotherShelfIsNoArrowsTarget)
{
    // Two shelves beside a rail, the upper one scrolled along: its first cards are clipped away
    // left of the lower shelf's start. Left from the lower shelf's first card goes to the rail,
    // not to a card no one sees.
    TelevisionMode tv;
    QmlWindow view(tvRootWindow(R"(
        Column {
            objectName: "rail"; x: 0; y: 220; width: 80
            TvFocusGroup.enabled: true
            Button { objectName: "rail0"; width: 60; height: 60 }
        }
        Column {
            objectName: "content"; x: 100; y: 100; spacing: 20
            TvFocusGroup.enabled: true
            Repeater {
                model: 2
                ListView {
                    id: shelf
                    required property int index
                    objectName: "shelf" + index
                    width: 500; height: 100; clip: true; orientation: ListView.Horizontal; spacing: 10
                    model: 8
                    delegate: Button {
                        required property int index
                        objectName: "card-" + shelf.index + "-" + index; width: 150; height: 100
                    }
                }
            }
        }
    )"));
    ASSERT_TRUE(view.window());
    const std::function<QQuickItem*(QQuickItem*, const QString&)> named = [&](QQuickItem* item,
                                                                            const QString& name) -> QQuickItem* {
        if (item->objectName() == name) return item;
        for (QQuickItem* child : item->childItems())
            if (QQuickItem* found = named(child, name)) return found;
        return nullptr;
    };
    QQuickItem* upper = named(view.window()->contentItem(), QStringLiteral("shelf0"));
    QQuickItem* start = named(view.window()->contentItem(), QStringLiteral("card-1-0"));
    ASSERT_TRUE(upper && start);
    // Cards 0 to 2 of the upper shelf lie left of its edge.
    upper->setProperty("contentX", 480);
    start->forceActiveFocus(Qt::TabFocusReason);
    view.press(Qt::Key_Left);
    EXPECT_EQ(tvFocusedName(view), "rail0");
}
