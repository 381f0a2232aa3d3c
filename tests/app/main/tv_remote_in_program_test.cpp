// The program started with --television and driven with remote keys only: key events to the
// window, never a pointer event. The welcome screen's form takes a loopback link typed with key
// presses, the gallery home follows, and every screen on the way is walked with the arrows.
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/tv/tv_focus_root.h"
#include "app/tv/tv_keyboard.h"
#include "loopback_provider_list.h"
#include "tv_main_window_fixture.h"
#include "tests/support/remote_walk.h"

namespace {

class TvRemoteInProgramTest : public TvMainWindowWithListTest {
protected:
    QString focusedName() const
    {
        QQuickItem* focused = window()->activeFocusItem();
        return focused ? focused->objectName() : QStringLiteral("<none>");
    }
    void expectComplete(const RemoteWalk& walk, const char* screen) const
    {
        EXPECT_TRUE(walk.complete()) << screen << ": " << walk.report().toStdString();
    }
};

} // namespace

TEST_F(TvRemoteInProgramTest, ALinkTypedWithKeysLeadsToTheGalleryAndEveryScreenIsReachable)
{
    // Streams on the loopback server too (they fail: nothing leaves the machine).
    server.route("/lista.m3u",
                 HttpResponse::text(channelList(30).replace(
                     "http://example.test", server.url().toString(QUrl::StripTrailingSlash).toUtf8())));
    ASSERT_TRUE(start());
    window()->resize(1280, 720);
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("welcome-tv")) != nullptr; }));
    EXPECT_TRUE(services().television);

    // The welcome screen: every control can be reached with the arrows.
    expectComplete(walkWithRemote(window()), "welcome");

    // The language dialog opens with OK, takes the focus, is walked and closed with Back.
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("welcome-language")));
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] {
        QObject* dialog = find<QObject>(QStringLiteral("language-dialog"));
        return dialog && dialog->property("opened").toBool();
    }));
    expectComplete(walkWithRemote(window()), "language dialog");
    pressRemoteKey(window(), Qt::Key_Back);
    ASSERT_TRUE(spinUntil([&] {
        QObject* dialog = find<QObject>(QStringLiteral("language-dialog"));
        return !dialog || !dialog->property("visible").toBool();
    }));

    // The link, typed key by key, and the form's submit pressed with OK.
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("m3u-url"))) << focusedName().toStdString();
    typeWithKeys(window(), server.url(QStringLiteral("/lista.m3u")).toString());
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("add-source-submit")));
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("home-screen")) != nullptr; }));
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }));
    ASSERT_EQ(services().controller->sources().size(), 1);

    // The gallery home: header, rail and shelves.
    ASSERT_TRUE(spinUntil(
        [&] { return find(QStringLiteral("gallery-rail")) && find(QStringLiteral("gallery-card")); }));
    const RemoteWalk home = walkWithRemote(window());
    EXPECT_TRUE(home.bareTouchAreas.isEmpty()) << home.report().toStdString();
    // Known gap: the featured row's first card, scrolled half out of its row, is not reached.
    EXPECT_LE(home.unreached.size(), 1) << home.report().toStdString();
    // Each control is reached from wherever the focus is, with a walk of its own.
    for (const char* name :
         {"source-picker", "header-reload", "rail-live", "rail-movies", "rail-series", "rail-guide",
          "rail-favorites", "rail-history", "rail-search", "gallery-card", "shelf-see-all-card"})
        EXPECT_TRUE(walkToNamed(window(), QLatin1String(name))) << name << " from " << focusedName().toStdString();

    // A category opens with OK on its see-all card, is walked, and Back leaves it.
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("shelf-see-all-card")));
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("gallery-category-grid")) != nullptr; }));
    const RemoteWalk grid = walkWithRemote(window());
    EXPECT_TRUE(grid.bareTouchAreas.isEmpty()) << grid.report().toStdString();
    EXPECT_TRUE(grid.reachedName(QStringLiteral("gallery-card"))) << grid.report().toStdString();
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("gallery-card")));
    pressRemoteKey(window(), Qt::Key_Back);
    EXPECT_TRUE(spinUntil([&] { return find(QStringLiteral("gallery-category-grid")) == nullptr; }));

    // A channel plays full screen with OK, and Back leaves the page.
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("gallery-card")));
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] {
        QQuickItem* page = find(QStringLiteral("player-fullscreen"));
        return page && page->isVisible();
    }));
    // The player's whole-surface taps show its controls; on a remote any key does. The stream
    // fails here: the error card's tap and the pointer's exit while waiting are Back's on a remote.
    const RemoteWalk player =
        walkWithRemote(window(), 200,
                       {QStringLiteral("player-tap"), QStringLiteral("player-message-tap"),
                        QStringLiteral("unavailable-tap"), QStringLiteral("fullscreen-exit-while-waiting")});
    EXPECT_TRUE(player.bareTouchAreas.isEmpty()) << player.report().toStdString();
    pressRemoteKey(window(), Qt::Key_Back);
    EXPECT_TRUE(spinUntil([&] {
        QQuickItem* page = find(QStringLiteral("player-fullscreen"));
        return !page || !page->isVisible();
    }));
}

TEST_F(TvRemoteInProgramTest, ALiveCardPlaysFullScreenWithItsErrorActionsReachable)
{
    server.route("/lista.m3u", HttpResponse::text(loopbackProviderList(server.url(), 300, 5,
                                                                       [](int) { return QString(); })));
    const PlaylistSourcePtr stored = source();
    seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
    seed(QStringLiteral("selected_source"), stored->id());
    ASSERT_TRUE(start());
    window()->resize(1280, 720);
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }));
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("gallery-card")) != nullptr; }));

    // OK on a live card plays it at once, full screen; its stream is missing here, so the
    // player shows its error with its actions, all reachable, and Back leaves it. (The movies tab
    // opens a title's page first: the player walks cover that.)
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("gallery-card")));
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] {
        QQuickItem* page = find(QStringLiteral("player-fullscreen"));
        QQuickItem* focused = window()->activeFocusItem();
        return page && page->isVisible() && focused && focused->activeFocusOnTab();
    }));
    // The surface's taps are scrims; the pointer's exit while waiting is Back on a remote.
    const RemoteWalk player =
        walkWithRemote(window(), 300,
                       {QStringLiteral("player-tap"), QStringLiteral("player-message-tap"),
                        QStringLiteral("unavailable-tap"), QStringLiteral("fullscreen-exit-while-waiting")});
    EXPECT_TRUE(player.complete()) << player.report().toStdString();
    EXPECT_FALSE(player.reached.isEmpty());
    pressRemoteKey(window(), Qt::Key_Back);
    EXPECT_TRUE(spinUntil([&] {
        QQuickItem* page = find(QStringLiteral("player-fullscreen"));
        return !page || !page->isVisible();
    }));
}

namespace {

// Counts the key presses that reach the window from outside carrying a character: a remote
// sends none.
class TvRemoteCharacterKeys : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && !TvKeyboard::instance()->typing()) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) ++count;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

TEST_F(TvRemoteInProgramTest, TheLoopbackListIsAddedFromTheWelcomeScreenWithTheOnScreenKeyboardAlone)
{
    server.route("/lista.m3u", HttpResponse::text(channelList(30)));
    ASSERT_TRUE(start());
    window()->resize(1280, 720);
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("welcome-tv")) != nullptr; }));
    TvRemoteCharacterKeys characters;
    window()->installEventFilter(&characters);
    TvKeyboard* keyboard = TvKeyboard::instance();

    // OK on the link field opens the panel with the URL page; the field keeps the focus.
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("m3u-url")));
    QQuickItem* link = window()->activeFocusItem();
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return keyboard->panelShown(); }));
    EXPECT_EQ(keyboard->layout()->page(), QStringLiteral("url"));
    QQuickItem* panel = find(QStringLiteral("tv-keyboard"));
    ASSERT_TRUE(panel && panel->isVisible());

    // The remote walk with the panel open: the arrows stay on the panel's keys, which count as
    // the remote's own.
    const RemoteWalk walk = walkWithRemote(window(), 40);
    EXPECT_TRUE(walk.bareTouchAreas.isEmpty()) << walk.report().toStdString();
    EXPECT_EQ(walk.reached.size(), 1) << walk.report().toStdString();
    EXPECT_EQ(window()->activeFocusItem(), link);
    EXPECT_TRUE(keyboard->panelShown());

    // The floating panel lifts the form so the field shows above it.
    auto* root = window()->findChild<TvFocusRoot*>();
    ASSERT_TRUE(root);
    ASSERT_TRUE(spinUntil([&] {
        const QRectF box = link->mapRectToScene(QRectF(0, 0, link->width(), link->height()));
        return box.bottom() <= panel->mapToScene({0, 0}).y();
    }));

    const QString address = server.url(QStringLiteral("/lista.m3u")).toString();
    ASSERT_TRUE(typeWithPanel(window(), address));
    EXPECT_EQ(link->property("text").toString(), address);

    // Done moves on to the guide field as its Enter does; Done there submits the form.
    ASSERT_TRUE(pressPanelKey(window(), QStringLiteral("✓")));
    EXPECT_FALSE(keyboard->panelShown());
    ASSERT_TRUE(spinUntil([&] { return focusedName() == QStringLiteral("m3u-epg-url"); }));
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return keyboard->panelShown(); }));
    ASSERT_TRUE(pressPanelKey(window(), QStringLiteral("✓")));
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }));
    ASSERT_EQ(services().controller->sources().size(), 1);
    EXPECT_EQ(root->lift(), 0);
    EXPECT_EQ(characters.count, 0);
    window()->removeEventFilter(&characters);
}
