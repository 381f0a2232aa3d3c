/*
 * Checks the helpers around television focus: holding OK to favour, the first focus in a dialog,
 * and stopping Down at a last row. Tests build a window from QML, send it keys, and read results
 * from counters on the root window or from the focused item. Most behaviour depends on whether a
 * TelevisionMode object is alive, so several tests also run without one. The hold helper's
 * swallowing state and safety time are static, and so shared between windows and tests.
 */
#include <QKeyEvent>
#include <gtest/gtest.h>

#include "app/tv/tv_focus.h"
#include "app/tv/tv_hold_to_favorite.h"
#include "app/tv/tv_window_focus.h"
#include "tests/support/qml_window.h"

namespace {

// A focused tile with hold-to-favorite; the favourite opens a dialog whose button counts its
// clicks.
const QByteArray tvHoldWindow = R"(
    Window {
        width: 800; height: 600
        property int favorites: 0
        property int activations: 0
        property int dialogClicks: 0
        TvFocusRoot { id: root; anchors.fill: parent; active: TelevisionScope.active }
        FocusScope {
            id: tile; objectName: "tile"; width: 200; height: 100; focus: true; activeFocusOnTab: true
            TvHoldToFavorite {
                target: tile
                onFavoriteRequested: { favorites++; dialog.open() }
                onActivated: activations++
            }
        }
        Popup {
            id: dialog; objectName: "dialog"; modal: true; focus: true; x: 300; y: 300
            Button { objectName: "dialog-button"; focus: true; onClicked: dialogClicks++ }
        }
    })";

// Sends one half of a key stroke, so that a test can keep a key down or repeat it. sendEvent
// delivers synchronously: the key handlers have run when it returns, and counters they change can
// be read at once.
void tvSendKey(QQuickWindow* window, QEvent::Type type, int key, bool repeat = false)
{
    QKeyEvent event(type, key, Qt::NoModifier, QString(), repeat);
    QCoreApplication::sendEvent(window, &event);
}

} // namespace

TEST(TvHoldToFavorite, ShortPressActivatesAndAHoldFavoursOnce)
{
    TelevisionMode tv;
    QmlWindow view(tvHoldWindow);
    QQuickWindow* window = view.window();
    ASSERT_TRUE(window);
    const auto count = [&](const char* name) { return window->property(name).toInt(); };

    // A short press: the tile opens once, on release.
    tvSendKey(window, QEvent::KeyPress, Qt::Key_Return);
    // Nothing may open on the press, because it can still turn into a hold.
    EXPECT_EQ(count("activations"), 0);
    tvSendKey(window, QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_EQ(count("activations"), 1);
    EXPECT_EQ(count("favorites"), 0);

    // Held until the remote repeats: the favourite at once, once; the dialog it opened ignores
    // the OK that is still down, and the release opens nothing.
    tvSendKey(window, QEvent::KeyPress, Qt::Key_Select);
    // The first auto-repeat already proves a hold, so the favourite is expected here without
    // waiting for the hold time.
    tvSendKey(window, QEvent::KeyPress, Qt::Key_Select, true);
    EXPECT_EQ(count("favorites"), 1);
    ASSERT_TRUE(spinUntil([&] { return view.find<QObject>("dialog")->property("opened").toBool(); }));
    // The repeats below must really be aimed at the dialog's button; otherwise zero dialog clicks
    // would prove nothing.
    ASSERT_EQ(view.focused()->objectName(), "dialog-button");
    for (int i = 0; i < 3; ++i)
        tvSendKey(window, QEvent::KeyPress, Qt::Key_Select, true);
    EXPECT_TRUE(TvHoldToFavorite::isSwallowing());
    tvSendKey(window, QEvent::KeyRelease, Qt::Key_Select);
    // The release ends the swallowing. Had it lasted, the fresh press further down would not reach
    // the dialog.
    EXPECT_FALSE(TvHoldToFavorite::isSwallowing());
    EXPECT_EQ(count("favorites"), 1);
    EXPECT_EQ(count("activations"), 1);
    EXPECT_EQ(count("dialogClicks"), 0);
    // A new press is the dialog's again.
    view.press(Qt::Key_Return);
    EXPECT_EQ(count("dialogClicks"), 1);
}

TEST(TvHoldToFavorite, FiresAfterTheHoldTimeAndEndsALostReleaseLater)
{
    TelevisionMode tv;
    // Set before the press and kept short, so that the wait for the swallowing to end without a
    // release stays brief.
    TvHoldToFavorite::setSafetyMs(100);
    QmlWindow view(tvHoldWindow);
    QQuickWindow* window = view.window();
    ASSERT_TRUE(window);
    // No repeat follows this press, so the favourite can only come from the hold time running out.
    tvSendKey(window, QEvent::KeyPress, Qt::Key_Enter);
    ASSERT_TRUE(spinUntil([&] { return window->property("favorites").toInt() == 1; }));
    EXPECT_TRUE(TvHoldToFavorite::isSwallowing());
    // The release went to another window: the swallowing ends by itself.
    EXPECT_TRUE(spinUntil([] { return !TvHoldToFavorite::isSwallowing(); }));
    // The safety time is static and outlives this test, so it is set long again for those that
    // follow.
    TvHoldToFavorite::setSafetyMs(10000);
}

// The same press, repeat and release that would favour in television mode must change neither
// counter here, and the key must not be swallowed.
TEST(TvHoldToFavorite, InertOutsideTelevisionMode)
{
    QmlWindow view(tvHoldWindow);
    QQuickWindow* window = view.window();
    ASSERT_TRUE(window);
    tvSendKey(window, QEvent::KeyPress, Qt::Key_Return);
    tvSendKey(window, QEvent::KeyPress, Qt::Key_Return, true);
    tvSendKey(window, QEvent::KeyRelease, Qt::Key_Return);
    EXPECT_EQ(window->property("favorites").toInt(), 0);
    EXPECT_EQ(window->property("activations").toInt(), 0);
    EXPECT_FALSE(TvHoldToFavorite::swallows(Qt::Key_Return));
}

TEST(TvWindowFocus, FocusesTheSelectedEntryOfTheRegionOnceOpen)
{
    const struct {
        const char* name;
        bool television;
        QByteArray region;
        // In the first case entry2 wins over the close button and the earlier entries because it
        // is selected. In the second it is still selected but lies outside the TvInitialFocus
        // region, so "marked" wins.
        const char* first;
    } cases[] = {
        {"selected entry", true, "Item {}", "entry2"},
        {"only the region counts", true, "TvInitialFocus { y: 400; Button { objectName: \"marked\" } }",
         "marked"},
        {"desktop", false, "Item {}", "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Lets one loop cover both modes. It is filled before the window is built, because the
        // dialog opens as soon as it is complete, and being declared first it is destroyed after
        // the window.
        std::optional<TelevisionMode> tv;
        if (c.television) tv.emplace();
        QmlWindow view(R"(
            Window {
                width: 800; height: 600
                Popup {
                    objectName: "dialog"; modal: true; focus: true; width: 600; height: 560
                    Component.onCompleted: open()
                    TvWindowFocus {
                        anchors.fill: parent
                        Button { objectName: "close" }
                        Column {
                            y: 60
                            Repeater {
                                model: 4
                                Button { objectName: "entry" + index; property bool selected: index === 2 }
                            }
                        }
                        )" +
                       c.region + R"(
                    }
                }
            })");
        ASSERT_TRUE(view.window());
        ASSERT_TRUE(spinUntil([&] { return view.find<QObject>("dialog")->property("opened").toBool(); }));
        view.settle();
        QQuickItem* focused = view.focused();
        const QString name = focused && focused->activeFocusOnTab() ? focused->objectName() : "<none>";
        EXPECT_EQ(name, QLatin1String(c.first));
    }
}

// The enclosing FocusScope counts each Down that its button leaves unhandled. With the end stop in
// force the key goes no further and the count stays 0; on desktop it passes up and gives 1.
TEST(TvEndStop, DownStaysOnTheLastRowInTelevisionModeOnly)
{
    for (const bool television : {true, false}) {
        SCOPED_TRACE(television);
        std::optional<TelevisionMode> tv;
        if (television) tv.emplace();
        QmlWindow view(R"(
            Window {
                width: 400; height: 400
                property int downs: 0
                FocusScope { focus: true; Keys.onDownPressed: downs++
                    Button { id: lastRow; objectName: "last"; focus: true
                             Component.onCompleted: TvFocus.endStop(lastRow, true) }
                    Button { objectName: "star"; y: 60 } }
            })");
        ASSERT_TRUE(view.window());
        // Down must start from the row holding the end stop, or the count would say nothing about
        // it.
        ASSERT_EQ(view.focused(), view.item("last"));
        view.press(Qt::Key_Down);
        EXPECT_EQ(view.window()->property("downs").toInt(), television ? 0 : 1);
        QQuickItem* star = view.item("star");
        // skipFocus hands back the item it was given and works on that item: the effect is still
        // there once the temporary TvFocus is gone. Only television mode takes the star out of the
        // tab order.
        EXPECT_EQ(TvFocus().skipFocus(star), star);
        EXPECT_EQ(star->activeFocusOnTab(), !television);
    }
}
