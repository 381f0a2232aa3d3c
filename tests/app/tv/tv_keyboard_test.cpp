/*
 * Exercises the on-screen keyboard at three levels: a private keyboard whose ticks and probe
 * answers the test supplies by hand, the process-wide one driven by key presses in a window with
 * focus root and panel, and the key layout with no window. A keyboard goes through an opening
 * phase before its panel shows, so tests wait for that phase to end before they tick it. The
 * process-wide instance outlives each test, so tests that use it hold a reset object.
 */
#include <QSet>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "app/tv/tv_focus_root.h"
#include "app/tv/tv_keyboard.h"
#include "tests/support/qml_window.h"
#include "tests/support/remote_walk.h"

namespace {

// The field starts with the focus, which gives opening something to take away and hand back; the
// button is a place for the focus to go that is not a text field.
const QByteArray tvKeyboardFieldAndButton = R"(
    Window {
        width: 800; height: 600
        TextField { objectName: "field"; y: 40; width: 300; focus: true }
        Button { objectName: "button"; y: 200; text: "B" }
    }
)";

// The process-wide keyboard is left closed and answering from its panel after each test.
class TvKeyboardInstanceReset {
public:
    // Running this in a destructor covers tests that leave early through a failed ASSERT. Tests
    // declare it after TelevisionMode and before the window, so it runs once the window is gone
    // but while television mode still holds.
    ~TvKeyboardInstanceReset()
    {
        TvKeyboard* keyboard = TvKeyboard::instance();
        keyboard->dismiss();
        keyboard->setVisibleProbe([keyboard]() -> std::optional<bool> { return keyboard->panelShown(); });
    }
};

// A keyboard of its own with a scripted probe, opened on the window's field until its watch runs.
struct TvKeyboardUnderTest {
    TvKeyboard keyboard{nullptr};
    // What the probe reports at the next poll: true for visible, false for not visible, empty for
    // cannot tell.
    std::optional<bool> answer;
    bool fails = false;

    TvKeyboardUnderTest()
    {
        keyboard.install();
        // The probe reads `answer` and `fails` through `this` at each call, so a test can change
        // them between ticks. For the same reason this object must stay where it was built and not
        // be copied or moved.
        keyboard.setVisibleProbe([this]() -> std::optional<bool> {
            if (fails) throw std::runtime_error("no platform side");
            return answer;
        });
    }
    bool openOn(QQuickItem* field)
    {
        keyboard.open(field);
        // The result says whether the opening phase ended in time, so callers assert on it before
        // sending ticks.
        return spinUntil([&] { return !keyboard.isOpening(); });
    }
};

// The root with a lifted content item and the keyboard panel, in a window of `size`.
QByteArray tvKeyboardRootWindow(QSize size, const QByteArray& content)
{
    // The root is a sibling of the content item, not its parent, so the lift it computes moves the
    // content but not itself. The test's own QML lands inside the content item, where `parent`
    // means that item; one test keeps its counter property there.
    return "Window {\n width: " + QByteArray::number(size.width()) +
           "\n height: " + QByteArray::number(size.height()) + R"(
            TvFocusRoot { id: root; objectName: "root"; anchors.fill: parent; active: TelevisionScope.active }
            Item {
                objectName: "content"
                anchors.fill: parent
                transform: Translate { y: -root.lift }
                )" +
           content + R"(
            }
            TvKeyboardPanel {}
        }
    )";
}

} // namespace

TEST(TvKeyboard, OpenTakesTheFocusAwayAndGivesItBackThenShows)
{
    QmlWindow view(tvKeyboardFieldAndButton);
    ASSERT_TRUE(view.window());
    QQuickItem* field = view.item("field");
    ASSERT_TRUE(field && field->hasActiveFocus());
    TvKeyboardUnderTest under;
    EXPECT_TRUE(under.keyboard.silent());

    // Opening takes the focus within the call itself, which is why the loss is checked with no
    // event loop in between. The return of the focus needs events and is waited for.
    under.keyboard.open(field);
    EXPECT_TRUE(under.keyboard.isOpen());
    EXPECT_TRUE(under.keyboard.isOpening());
    EXPECT_FALSE(field->hasActiveFocus());
    EXPECT_TRUE(under.keyboard.watching());
    ASSERT_TRUE(spinUntil([&] { return !under.keyboard.isOpening(); }));
    EXPECT_TRUE(field->hasActiveFocus());
    EXPECT_TRUE(under.keyboard.showPending());
    EXPECT_FALSE(under.keyboard.panelShown());
    // The end of the opening phase leaves the panel only pending; this tick is the step that shows
    // it.
    under.keyboard.showTick();
    EXPECT_TRUE(under.keyboard.panelShown());
    EXPECT_FALSE(under.keyboard.silent());
}

TEST(TvKeyboard, TheWatchClosesOnlyAfterThreeMissesOnceSeen)
{
    QmlWindow view(tvKeyboardFieldAndButton);
    ASSERT_TRUE(view.window());
    constexpr std::optional<bool> none;
    const struct {
        const char* name;
        std::vector<std::optional<bool>> answers;
        bool failing = false;
        bool open;
        // Not simply the newest probe result: misses below the limit leave the sighting in place.
        // After true, false, false it is still true, and the third miss closes the keyboard and
        // empties it. Before any sighting a false is recorded as it comes.
        std::optional<bool> last;
        bool floating;
    } cases[] = {
        {"seen, then missed twice", {true, false, false}, false, true, true, true},
        {"seen, then missed three times", {true, false, false, false}, false, false, none, false},
        {"never seen: false stays", {false, false, false, false}, false, true, false, false},
        {"no answer, never seen", {none, none}, false, true, none, false},
        {"no answer after seen counts as gone", {true, none, none, none}, false, false, none, false},
        {"a miss between sightings is forgiven", {true, false, false, true, false, false}, false, true, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh keyboard for each row keeps sightings and misses from carrying over into the
        // next.
        TvKeyboardUnderTest under;
        ASSERT_TRUE(under.openOn(view.item("field")));
        for (const std::optional<bool>& answer : c.answers) {
            // The tick asks the probe, so the answer has to be in place first.
            under.answer = answer;
            under.keyboard.watchTick();
        }
        EXPECT_EQ(under.keyboard.isOpen(), c.open);
        EXPECT_EQ(under.keyboard.lastAnswer(), c.last);
        EXPECT_EQ(under.keyboard.floating(), c.floating);
        EXPECT_EQ(under.keyboard.silent(), !c.open);
        EXPECT_EQ(under.keyboard.watching(), c.open);
    }

    // A probe that fails answers nothing: seen once, then gone after three polls.
    TvKeyboardUnderTest failing;
    ASSERT_TRUE(failing.openOn(view.item("field")));
    failing.answer = true;
    failing.keyboard.watchTick();
    // From here the probe throws. The exception has to stay inside watchTick, where it counts as a
    // miss: two leave the keyboard open and the third closes it.
    failing.fails = true;
    failing.keyboard.watchTick();
    failing.keyboard.watchTick();
    EXPECT_TRUE(failing.keyboard.isOpen());
    failing.keyboard.watchTick();
    EXPECT_FALSE(failing.keyboard.isOpen());
}

TEST(TvKeyboard, FocusOnAButtonClosesAndResets)
{
    QmlWindow view(tvKeyboardFieldAndButton);
    ASSERT_TRUE(view.window());
    TvKeyboardUnderTest under;
    ASSERT_TRUE(under.openOn(view.item("field")));
    // Panel, sighting and floating state are all built up first, so that the checks after the
    // focus change show each of them being cleared.
    under.keyboard.showTick();
    under.answer = true;
    under.keyboard.watchTick();
    ASSERT_TRUE(under.keyboard.floating());

    // Closing happens inside the focus change, so the checks follow without waiting.
    view.item("button")->forceActiveFocus();
    EXPECT_FALSE(under.keyboard.isOpen());
    EXPECT_FALSE(under.keyboard.panelShown());
    EXPECT_FALSE(under.keyboard.floating());
    EXPECT_TRUE(under.keyboard.silent());
    EXPECT_FALSE(under.keyboard.watching());
    EXPECT_EQ(under.keyboard.lastAnswer(), std::nullopt);
}

TEST(TvKeyboard, LiftKeepsTheFieldAboveAFloatingKeyboard)
{
    // For a height of 1080, a bottom at 100 needs no lift. From 900 to 1080 the bottom moves 180
    // but the lift grows only 148, from 348.8 to 496.8, so it does not follow the field one for
    // one all the way: it levels off at 46 % of the height.
    const struct {
        qreal bottom;
        qreal lift;
    } cases[] = {{900, 348.8}, {1080, 496.8}, {100, 0}};
    for (const auto& c : cases)
        EXPECT_NEAR(TvFocusRoot::liftFor(1080, c.bottom), c.lift, 1e-9) << c.bottom;

    // In the program's arrangement: the root lifts the content, and the field's place is taken
    // without the lift it already has.
    TelevisionMode tv;
    TvKeyboardInstanceReset reset;
    // The field ends at 850 + 50 = 900 in a root 1080 high, the first row of the table above, so
    // 348.8 is the lift to expect.
    QmlWindow view(tvKeyboardRootWindow({1920, 1080}, R"(TextField { objectName: "field"; y: 850; height: 50; width: 400; focus: true })"));
    ASSERT_TRUE(view.window());
    auto* root = view.find<TvFocusRoot>("root");
    view.press(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([] { return TvKeyboard::instance()->panelShown(); }));
    // The probe answers from the panel here, so this tick counts as a sighting only because the
    // panel was waited for first.
    TvKeyboard::instance()->watchTick();
    ASSERT_TRUE(TvKeyboard::instance()->floating());
    ASSERT_TRUE(spinUntil([&] { return std::abs(root->lift() - 348.8) < 0.01; })) << root->lift();
    // Stays put on the next frames (the field's lifted place is not taken for its own).
    view.settle();
    // Lifted, the field's bottom appears at 900 - 348.8 = 551.2. Feeding that back into the
    // calculation would change the lift from frame to frame.
    EXPECT_NEAR(root->lift(), 348.8, 0.01);
    // Closed: back down.
    view.press(Qt::Key_Escape);
    EXPECT_TRUE(spinUntil([&] { return root->lift() == 0; }));
}

TEST(TvKeyboard, TheRemoteDrivesThePanelWhileItIsOpen)
{
    TelevisionMode tv;
    TvKeyboardInstanceReset reset;
    QmlWindow view(tvKeyboardRootWindow({1280, 720}, R"(
        property int submitted: 0
        TextField { objectName: "field"; y: 40; width: 300; focus: true; onAccepted: parent.submitted++ }
        Button { objectName: "below"; y: 200; text: "B" }
    )"));
    ASSERT_TRUE(view.window());
    TvKeyboard* keyboard = TvKeyboard::instance();
    QQuickItem* field = view.item("field");
    QQuickItem* content = view.item("content");

    // OK opens the panel, never the field's Enter.
    view.press(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return keyboard->panelShown(); }));
    // Return is also what submits a text field, so a zero here shows that the press was used up by
    // opening the panel.
    EXPECT_EQ(content->property("submitted").toInt(), 0);
    EXPECT_EQ(view.focused(), field);
    EXPECT_TRUE(view.item("tv-keyboard")->isVisible());

    // Arrows move the key cursor; the focus stays.
    const int row = keyboard->layout()->cursorRow();
    view.press(Qt::Key_Down);
    view.press(Qt::Key_Right);
    EXPECT_EQ(keyboard->layout()->cursorRow(), row + 1);
    EXPECT_EQ(keyboard->layout()->cursorColumn(), 1);
    EXPECT_EQ(view.focused(), field);

    // Keys type at the field's cursor; the editing keys edit.
    ASSERT_TRUE(typeWithPanel(view.window(), QStringLiteral("Ab 1é")));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("Ab 1é"));
    ASSERT_TRUE(pressPanelKey(view.window(), QStringLiteral("◀")));
    // After typing, the cursor stands behind the é. The left key puts it between 1 and é, so the
    // delete key removes the 1 and "Ab 1é" becomes "Ab é".
    ASSERT_TRUE(pressPanelKey(view.window(), QStringLiteral("⌫")));
    EXPECT_EQ(field->property("text").toString(), QStringLiteral("Ab é"));

    // Back closes the panel first; the field keeps the focus and arrows move it again.
    view.press(Qt::Key_Escape);
    EXPECT_FALSE(keyboard->panelShown());
    EXPECT_FALSE(keyboard->isOpen());
    EXPECT_EQ(view.focused(), field);
    view.press(Qt::Key_Down);
    EXPECT_EQ(view.focused(), view.item("below"));

    // Done gives the field's Enter and closes.
    view.item("field")->forceActiveFocus();
    view.press(Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return keyboard->panelShown(); }));
    ASSERT_TRUE(pressPanelKey(view.window(), QStringLiteral("✓")));
    // Exactly one: neither of the two presses that opened the panel has counted as a submit.
    EXPECT_EQ(content->property("submitted").toInt(), 1);
    EXPECT_FALSE(keyboard->panelShown());
}

TEST(TvKeyboard, OkReopensAKeyboardLastReportedGone)
{
    TelevisionMode tv;
    TvKeyboardInstanceReset reset;
    QmlWindow view(tvKeyboardRootWindow({1280, 720}, R"(TextField { objectName: "field"; focus: true })"));
    ASSERT_TRUE(view.window());
    TvKeyboard* keyboard = TvKeyboard::instance();
    keyboard->setVisibleProbe([]() -> std::optional<bool> { return false; });
    view.press(Qt::Key_Return);
    // isOpening() is also false before anything opens, so isOpen() has to be part of the wait.
    ASSERT_TRUE(spinUntil([&] { return keyboard->isOpen() && !keyboard->isOpening(); }));
    // Three misses would close a keyboard that had been seen. This one never was, so it stays open
    // with false as its last answer, the state the next press must recover from.
    for (int i = 0; i < 3; ++i)
        keyboard->watchTick();
    ASSERT_TRUE(keyboard->isOpen());
    // An empty optional does not compare equal to false, so this tells a reported "not visible"
    // from no answer at all.
    ASSERT_EQ(keyboard->lastAnswer(), false);

    // From here the probe cannot tell, so a watch tick that a slow machine lets through while the
    // key is delivered keeps the reopened state instead of counting a miss. The press delivers
    // events too, so the short opening phase may already be over: it is not checked here.
    keyboard->setVisibleProbe([]() -> std::optional<bool> { return std::nullopt; });
    QQuickItem* field = view.item("field");
    // A reopening takes the focus from the field and gives it back.
    QSignalSpy focusChanges(field, &QQuickItem::activeFocusChanged);
    view.press(Qt::Key_Return);
    EXPECT_TRUE(keyboard->isOpen());
    EXPECT_EQ(keyboard->lastAnswer(), std::nullopt);
    EXPECT_EQ(keyboard->misses(), 0);
    ASSERT_TRUE(spinUntil([&] { return !keyboard->isOpening(); }));
    EXPECT_TRUE(field->hasActiveFocus());
    // One change for losing the focus and one for getting it back; a press that left the keyboard
    // as it was would give none.
    EXPECT_GE(focusChanges.count(), 2);
}

TEST(TvKeyboard, APinFieldGetsTheNumberPadAndKeepsEightDigits)
{
    TelevisionMode tv;
    TvKeyboardInstanceReset reset;
    QmlWindow view(tvKeyboardRootWindow({1280, 720}, R"(PinField { key: "pin"; width: 300; y: 100; focus: true })"));
    ASSERT_TRUE(view.window());
    QQuickItem* pin = view.item("pin");
    ASSERT_TRUE(pin);
    pin->forceActiveFocus();
    view.press(Qt::Key_Return);
    TvKeyboard* keyboard = TvKeyboard::instance();
    ASSERT_TRUE(spinUntil([&] { return keyboard->panelShown(); }));
    EXPECT_EQ(keyboard->layout()->page(), QStringLiteral("digits"));
    // front() needs a non-empty string, so this loop relies on every key of the page having a
    // label.
    for (const QList<TvKey>& row : keyboard->layout()->keys())
        for (const TvKey& key : row)
            EXPECT_FALSE(key.label.front().isLetter()) << key.label.toStdString();
    // The pad has no such key, so typing fails. The exact text checked at the end also shows that
    // nothing was entered by the attempt.
    EXPECT_FALSE(typeWithPanel(view.window(), QStringLiteral("a")));
    // All nine key presses succeed; it is the field that drops the ninth digit. The helper's
    // result therefore tells about the keys found, not about the text that arrived.
    ASSERT_TRUE(typeWithPanel(view.window(), QStringLiteral("123456789")));
    EXPECT_EQ(pin->property("text").toString(), QStringLiteral("12345678"));
}

TEST(TvKeyboardLayout, PagesFollowTheFieldAndEveryKeyIsReachable)
{
    const struct {
        const char* name;
        TvKeyboardLayout::FieldKind kind;
        // The language matters to text fields by adding a page for its script: "ru" brings
        // cyrillic, and "ar_EG" brings arabic in spite of the region suffix. "fr" adds nothing,
        // and the url row has no accents page.
        const char* language;
        QStringList pages;
        QString firstPageHas;
    } cases[] = {
        {"digits", TvKeyboardLayout::FieldKind::digits, "en", {"digits"}, "0123456789"},
        {"url", TvKeyboardLayout::FieldKind::url, "de", {"url", "symbols"}, "az09:/.-_@?&="},
        {"text", TvKeyboardLayout::FieldKind::text, "fr", {"letters", "symbols", "accents"}, "qz09,."},
        {"text in Russian", TvKeyboardLayout::FieldKind::text, "ru", {"letters", "symbols", "accents", "cyrillic"}, "q"},
        {"text in Arabic", TvKeyboardLayout::FieldKind::text, "ar_EG", {"letters", "symbols", "accents", "arabic"}, "q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TvKeyboardLayout layout;
        layout.configure(c.kind, QLatin1String(c.language));
        EXPECT_EQ(layout.pages(), c.pages);
        QString first;
        for (const QList<TvKey>& row : layout.keys())
            for (const TvKey& key : row)
                first += key.value;
        // Each character is looked for on its own in the joined key values, so their order on the
        // page does not matter.
        for (const QChar character : c.firstPageHas)
            EXPECT_TRUE(first.contains(character)) << QString(character).toStdString();

        // Every key of every page, shifted or not, is reached with the four arrows alone.
        for (const QString& page : c.pages) {
            for (const bool shift : {false, true}) {
                layout.showPage(page);
                if (shift) {
                    bool hasShift = false;
                    for (const TvKey& key : layout.keys().constLast())
                        hasShift = hasShift || key.action == TvKeyAction::shift;
                    if (!hasShift) continue;
                    // Puts the cursor on the first key of the bottom row and presses it, which
                    // works only while shift sits there. The assertion below stops the test if it
                    // has moved. Pages without a shift key in that row were skipped above.
                    layout.setCursor(layout.keys().size() - 1, 0);
                    layout.press();
                    ASSERT_TRUE(layout.shifted());
                }
                // A breadth-first search over cursor positions, starting where the layout left the
                // cursor. Each new position is queued once, which is what ends the loop on a
                // finite grid.
                QSet<std::pair<int, int>> seen{{layout.cursorRow(), layout.cursorColumn()}};
                QList<std::pair<int, int>> queue{{layout.cursorRow(), layout.cursorColumn()}};
                while (!queue.isEmpty()) {
                    const auto [row, column] = queue.takeFirst();
                    for (const TvDirection direction :
                         {TvDirection::left, TvDirection::right, TvDirection::up, TvDirection::down}) {
                        // move() changes the cursor, so it is put back before each direction;
                        // otherwise the second arrow would start from where the first one led.
                        layout.setCursor(row, column);
                        layout.move(direction);
                        const std::pair<int, int> reached{layout.cursorRow(), layout.cursorColumn()};
                        if (!seen.contains(reached)) {
                            seen.insert(reached);
                            queue.append(reached);
                        }
                    }
                }
                qsizetype total = 0;
                for (const QList<TvKey>& row : layout.keys())
                    total += row.size();
                // A smaller count means a key the arrows cannot reach; a larger one means the
                // cursor stopped somewhere that holds no key.
                EXPECT_EQ(seen.size(), total) << page.toStdString() << (shift ? " shifted" : "");
            }
        }
    }
}
