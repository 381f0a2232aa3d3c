/*
 * Opens a ReaderAlertDialog in a real QML window and checks its texts, layout, closing value and
 * keyboard focus, on desktop and in television mode. Each test builds its QML from dialogWindow
 * plus snippets such as twoActions or twoFields, opens it with openDialog, then drives it with
 * clicks and keys. The result comes back through the window: the dialog's finished handler stores
 * the value in lastResult and counts the call in finishedCount. Opening, closing and focus changes
 * are waited for, so a check placed before its wait could read a state still in transition.
 */
#include <QQuickItem>
#include <gtest/gtest.h>

#include "app/tv/tv_hold_to_favorite.h"
#include "tests/support/qml_window.h"

namespace {

// A window with one dialog. `extra` goes into the dialog (tone, content, actions...).
QByteArray dialogWindow(const QByteArray& extra, int height = 800,
                        const QByteArray& text = "Its favorites go with it.")
{
    // `text` is pasted into a QML string literal without escaping, so a quote, backslash or line
    // break in it would break the document. `extra` lands inside the dialog's braces, which lets
    // snippets set its properties and refer to it by the id `dialog`. lastResult starts as "none"
    // so that a dismissal without a value can be told from a handler that never ran.
    return R"(
        AppWindow {
            id: root
            width: 1280
            height: )" +
           QByteArray::number(height) + R"(
            property var lastResult: "none"
            property int finishedCount: 0
            property alias dialog: dialog
            ReaderAlertDialog {
                id: dialog
                objectName: "dialog"
                title: "Delete playlist?"
                text: ")" +
           text + R"("
                onFinished: (value) => { root.lastResult = value; root.finishedCount++ }
                )" +
           extra + R"(
            }
        })";
}

// The buttons close the dialog themselves by passing done() a value, which the tests then expect
// in lastResult. The order matters: cancel comes first and confirm last, and the focus tests rely
// on it.
const QByteArray twoActions = R"(
    actions: [
        AppButton { objectName: "cancel"; text: "Cancel"; kind: "outlined"; onClicked: dialog.done("cancelled") },
        AppButton { objectName: "confirm"; text: "Delete"; onClicked: dialog.done("confirmed") }
    ])";

const QByteArray twoFields = R"(
    content: Column {
        spacing: 8
        AppTextField { objectName: "first-field" }
        AppTextField { objectName: "second-field" }
    })";

// Waits for `opened` and then for the window to settle, so positions and sizes can be read
// straight after. Returns null if the dialog is missing or either wait fails; callers assert on
// that before going on.
QObject* openDialog(const QmlWindow& view)
{
    QObject* dialog = view.find("dialog");
    if (!dialog) return nullptr;
    QMetaObject::invokeMethod(dialog, "open");
    if (!spinUntil([&] { return dialog->property("opened").toBool(); })) return nullptr;
    if (!view.settle()) return nullptr;
    return dialog;
}

// Waits for the dialog to disappear instead of reading the state once, and gives false if it is
// still visible when the wait runs out.
bool closed(QObject* dialog)
{
    return spinUntil([&] { return !dialog->property("visible").toBool(); });
}

QByteArray longText()
{
    // 28 characters repeated 120 times give 3,360, far more than a 420-pixel window can show at
    // once.
    return QByteArray("Many words of licence text. ").repeated(120);
}

} // namespace

TEST(ReaderAlertDialog, EveryToneShowsItsTextsAndClosesWithTheChosenValue)
{
    for (const char* tone : {"brand", "info", "warning", "danger", "success"}) {
        SCOPED_TRACE(tone);
        QmlWindow view(dialogWindow("icon: \"info\"\ntone: \"" + QByteArray(tone) + "\"\n" + twoActions));
        ASSERT_NE(view.window(), nullptr);
        QObject* dialog = openDialog(view);
        ASSERT_NE(dialog, nullptr);

        QQuickItem* title = view.item("reader-dialog-title");
        QQuickItem* text = view.item("reader-dialog-text");
        QQuickItem* badge = view.item("reader-dialog-badge");
        ASSERT_TRUE(title && text && badge);
        EXPECT_EQ(title->property("text").toString(), "Delete playlist?");
        EXPECT_EQ(text->property("text").toString(), "Its favorites go with it.");
        EXPECT_TRUE(title->isVisible() && text->isVisible() && badge->isVisible());
        EXPECT_EQ(badge->property("tone").toString(), tone);

        QQuickItem* row = view.item("reader-dialog-actions");
        QQuickItem* cancel = view.item("cancel");
        QQuickItem* confirm = view.item("confirm");
        ASSERT_TRUE(row && cancel && confirm);
        EXPECT_EQ(cancel->parentItem(), row);
        EXPECT_TRUE(cancel->isVisible() && confirm->isVisible());
        EXPECT_LT(cancel->x(), confirm->x()); // reading order
        EXPECT_TRUE(confirm->property("kit").toBool());
        EXPECT_EQ(confirm->height(), 52); // the kit's button height

        view.click(confirm);
        ASSERT_TRUE(closed(dialog));
        EXPECT_EQ(view.window()->property("lastResult").toString(), "confirmed");
        // A count of one shows that a single click reports its result once, not again as the
        // dialog closes.
        EXPECT_EQ(view.window()->property("finishedCount").toInt(), 1);
    }
}

TEST(ReaderAlertDialog, EscapeDismissesWithoutAValueAndTheDialogOpensAgain)
{
    QmlWindow view(dialogWindow("tone: \"info\"\n" + twoActions));
    QObject* dialog = openDialog(view);
    ASSERT_NE(dialog, nullptr);
    view.press(Qt::Key_Escape);
    ASSERT_TRUE(closed(dialog));
    // A QML undefined arrives as an invalid variant and a null as a null one, so either counts as
    // no value. The initial "none" would fail here, which proves the handler ran.
    EXPECT_TRUE(view.window()->property("lastResult").isNull() ||
                !view.window()->property("lastResult").isValid());

    ASSERT_NE(openDialog(view), nullptr);
    view.click(view.item("cancel"));
    ASSERT_TRUE(closed(dialog));
    EXPECT_EQ(view.window()->property("lastResult").toString(), "cancelled");
    // Two, because the Escape dismissal was counted as well as the cancel click.
    EXPECT_EQ(view.window()->property("finishedCount").toInt(), 2);
}

TEST(ReaderAlertDialog, BadgeAndActionRowTakeSpaceOnlyWhenPresent)
{
    {
        QmlWindow view(dialogWindow(""));
        ASSERT_NE(openDialog(view), nullptr);
        QQuickItem* title = view.item("reader-dialog-title");
        QQuickItem* content = view.item("reader-dialog-content");
        // The title's parent holds the stacked parts, so the y values below are measured within
        // it. Without a badge the title starts at 0, and without actions the column ends where the
        // content does, leaving no empty gap for either.
        QQuickItem* column = title->parentItem();
        EXPECT_FALSE(view.item("reader-dialog-badge")->isVisible());
        EXPECT_FALSE(view.item("reader-dialog-actions")->isVisible());
        EXPECT_EQ(title->y(), 0);
        EXPECT_EQ(content->y(), title->height() + 10);
        EXPECT_EQ(column->height(), content->y() + content->height());
    }
    {
        QmlWindow view(dialogWindow("icon: \"delete\"\n" + twoActions));
        ASSERT_NE(openDialog(view), nullptr);
        QQuickItem* title = view.item("reader-dialog-title");
        QQuickItem* content = view.item("reader-dialog-content");
        QQuickItem* row = view.item("reader-dialog-actions");
        EXPECT_EQ(view.item("reader-dialog-badge")->height(), 56);
        // The badge's 56 pixels and a gap of 14 put the title at 70.
        EXPECT_EQ(title->y(), 56 + 14);
        EXPECT_EQ(row->y(), content->y() + content->height() + 20);
    }
}

TEST(ReaderAlertDialog, LongContentScrollsInsideATranslucentCardOnDesktop)
{
    QmlWindow view(dialogWindow(twoActions, 420, longText()));
    QObject* dialog = openDialog(view);
    ASSERT_NE(dialog, nullptr);
    QQuickItem* card = dialog->property("card").value<QQuickItem*>();
    QQuickItem* scroller = view.item("reader-dialog-scroller");
    ASSERT_TRUE(card && scroller);
    // At least 24 pixels stay free above and below, so the card may be at most 372 high.
    EXPECT_LE(card->height(), 420 - 2 * 24);
    EXPECT_TRUE(scroller->isVisible());
    EXPECT_GT(scroller->property("contentHeight").toReal(), scroller->height());
    EXPECT_EQ(card->width(), 460);
    // The colour is ARGB: alpha E6 is 230 of 255, about 90 percent opaque. The television test
    // expects the same colour with alpha FF.
    EXPECT_EQ(view.item("glass-card-surface")->property("color").value<QColor>().rgba(), 0xE6141840u);
}

TEST(ReaderAlertDialog, TelevisionFitsLongContentOnAnOpaqueCard)
{
    // Declared before the window, so the mode is set up before the QML loads and is torn down
    // after the window has gone.
    TelevisionMode tv;
    QmlWindow view(dialogWindow(twoActions, 420, longText()));
    QObject* dialog = openDialog(view);
    ASSERT_NE(dialog, nullptr);
    QQuickItem* card = dialog->property("card").value<QQuickItem*>();
    EXPECT_LE(card->height(), 420 - 2 * 16);
    EXPECT_FALSE(view.item("reader-dialog-scroller")->isVisible());
    // With no visible scroller, long content has to shrink to fit, which shows as a scale below 1
    // on the title's grandparent.
    EXPECT_LT(view.item("reader-dialog-title")->parentItem()->parentItem()->scale(), 1.0);
    EXPECT_EQ(view.item("glass-card-surface")->property("color").value<QColor>().rgba(), 0xFF141840u);
    EXPECT_EQ(view.item("reader-dialog-badge")->property("size").toReal(), 44);
}

TEST(ReaderAlertDialog, TelevisionStartsOnTheSafeAction)
{
    TelevisionMode tv;
    // Danger and warning must start on cancel, so a stray OK press does not confirm; the other
    // tones start on the last action.
    const struct {
        const char* tone;
        const char* expected;
    } cases[] = {{"danger", "cancel"},
                 {"warning", "cancel"},
                 {"info", "confirm"},
                 {"brand", "confirm"},
                 {"success", "confirm"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tone);
        QmlWindow view(dialogWindow("tone: \"" + QByteArray(c.tone) + "\"\n" + twoActions));
        ASSERT_NE(openDialog(view), nullptr);
        QQuickItem* expected = view.item(c.expected);
        EXPECT_TRUE(spinUntil([&] { return view.focused() == expected; }, std::chrono::seconds(2)))
            << "focus on " << (view.focused() ? view.focused()->objectName().toStdString() : "nothing");
    }
}

TEST(ReaderAlertDialog, TelevisionFocusFallsBackToTheContentAndRespectsAutofocus)
{
    TelevisionMode tv;
    {
        // The only action is disabled and cannot take the focus, so it must go to the first field
        // of the content.
        QmlWindow view(dialogWindow(twoFields + R"(
            actions: [ AppButton { objectName: "confirm"; text: "Save"; enabled: false } ])"));
        ASSERT_NE(openDialog(view), nullptr);
        QQuickItem* first = view.item("first-field");
        EXPECT_TRUE(spinUntil([&] { return view.focused() == first; }, std::chrono::seconds(2)));
    }
    {
        QmlWindow view(dialogWindow(R"(
            content: Column {
                AppTextField { objectName: "first-field" }
                AppTextField { objectName: "second-field"; focus: true }
            })" + twoActions));
        ASSERT_NE(openDialog(view), nullptr);
        QQuickItem* second = view.item("second-field");
        // This can already hold before the dialog places its own focus, so the check is repeated
        // after a pause to catch a late move away from the chosen field.
        ASSERT_TRUE(spinUntil([&] { return view.focused() == second; }, std::chrono::seconds(2)));
        QTest::qWait(50); // the scheduled placement has run by now
        EXPECT_EQ(view.focused(), second);
    }
}

TEST(ReaderAlertDialog, TelevisionDownArrowWalksFieldsThenTheLastAction)
{
    TelevisionMode tv;
    QmlWindow view(dialogWindow("tone: \"info\"\n" + twoFields + twoActions));
    ASSERT_NE(openDialog(view), nullptr);
    QQuickItem* first = view.item("first-field");
    QQuickItem* second = view.item("second-field");
    QQuickItem* confirm = view.item("confirm");
    // The dialog's own focus placement has to finish first, or it could take the focus back after
    // it is forced to the first field.
    ASSERT_TRUE(spinUntil([&] { return view.focused() == confirm; }));

    first->forceActiveFocus();
    view.press(Qt::Key_Down);
    EXPECT_EQ(view.focused(), second);
    view.press(Qt::Key_Down);
    // From the last field, Down goes to confirm and passes over cancel, although cancel comes
    // first in the row.
    EXPECT_EQ(view.focused(), confirm);
    view.press(Qt::Key_Down); // on a button the dialog leaves the key alone
    EXPECT_EQ(view.focused(), confirm);
}

TEST(ReaderAlertDialog, DesktopLeavesTheDownArrowToTheFields)
{
    QmlWindow view(dialogWindow(twoFields + twoActions));
    ASSERT_NE(openDialog(view), nullptr);
    QQuickItem* first = view.item("first-field");
    first->forceActiveFocus();
    view.press(Qt::Key_Down);
    EXPECT_EQ(view.focused(), first);
}

TEST(ReaderAlertDialog, TelevisionDropsAnOkStillHeldFromAFavouriteHold)
{
    TelevisionMode tv;
    QmlWindow view(dialogWindow(R"(
        tone: "info"
        property int okPresses: 0
        actions: [ AppButton { objectName: "confirm"; text: "OK"; Keys.onReturnPressed: dialog.okPresses++ } ])"));
    QObject* dialog = openDialog(view);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(spinUntil([&] { return view.focused() == view.item("confirm"); }));

    // The flag is set on the class, not on this window or dialog, so it must be switched off again
    // below or later key presses could be affected. While it is on, the Return press must not
    // reach the focused button; the same press counts once it is off.
    TvHoldToFavorite::setSwallowing(true);
    view.press(Qt::Key_Return);
    EXPECT_EQ(dialog->property("okPresses").toInt(), 0);
    TvHoldToFavorite::setSwallowing(false);
    view.press(Qt::Key_Return);
    EXPECT_EQ(dialog->property("okPresses").toInt(), 1);
}
