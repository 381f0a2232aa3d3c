// The program started with --television, a movie's page and its playback driven with remote keys
// only (arrows, OK and Back; never a pointer event): OK on a movie's card opens its detail page,
// whose every control is reached with the arrows; OK on Play plays it full screen, where the
// player's controls, its menus and the up-next card at the end (or the suggestions when nothing
// comes next) are walked and take OK, and Back leaves the player and then the page.
#include <gtest/gtest.h>

#include "tests/support/focus_ring_check.h"
#include "tv_main_window_fixture.h"

using namespace std::chrono_literals;

namespace {

class TvRemotePlayerInProgramTest : public TvMainWindowWithListTest {
protected:
    void expectRings(const RemoteWalk& walk, const char* where)
    {
        const QStringList problems = focusRingProblems(window(), walk);
        EXPECT_TRUE(problems.isEmpty()) << where << ":\n" << problems.join(QLatin1Char('\n')).toStdString();
    }
    void expectRing(const char* where)
    {
        const QString problem = focusRingProblem(window());
        EXPECT_TRUE(problem.isEmpty()) << where << ": " << problem.toStdString();
    }
};

} // namespace

TEST_F(TvRemotePlayerInProgramTest, OkOnAMovieCardOpensItsPageWhoseControlsAreWalkedAndPlayLeadsToThePlayer)
{
    startOnAMovieCard();
    if (HasFatalFailure()) return;

    // OK on a movie's card: its page, with the focus on Play.
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] {
        QQuickItem* focused = window()->activeFocusItem();
        return focused && focused->objectName() == QStringLiteral("detail-play");
    })) << focusedAt().toStdString();
    ASSERT_TRUE(spinUntil([&] {
        QQuickItem* loading = find(QStringLiteral("detail-loading"));
        return loading && !loading->isVisible();
    }));
    settleRemoteWindow(window());
    const RemoteWalk page = walkWithRemote(window(), 300);
    EXPECT_TRUE(page.complete()) << page.report().toStdString();
    for (const char* name : {"detail-play", "detail-favorite"})
        EXPECT_TRUE(page.reachedName(QLatin1String(name))) << name << ": " << page.report().toStdString();
    expectRings(page, "title page");

    // OK on Play: the movie plays full screen.
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("detail-play")));
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return playerShown(); }));
    ASSERT_TRUE(spinUntil([&] { return player() && player()->phase() == PlayerPhase::playing; }, 30s));

    // Back leaves the player for the movie's page, and Back again leaves that.
    pressRemoteKey(window(), Qt::Key_Back);
    ASSERT_TRUE(spinUntil([&] { return !playerShown(); }));
    EXPECT_TRUE(spinUntil([&] { return find(QStringLiteral("detail-page")) != nullptr; }));
    pressRemoteKey(window(), Qt::Key_Back);
    EXPECT_TRUE(spinUntil([&] { return find(QStringLiteral("detail-page")) == nullptr; }));
}

TEST_F(TvRemotePlayerInProgramTest, EveryControlOfThePlayingMovieIsReachedAndTakesOk)
{
    startOnAMovieCard();
    if (HasFatalFailure()) return;
    playFocusedMovie();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(player()->playing());

    // A key wakes the controls and the walk reaches each of them while they stay up.
    const QStringList taps{QStringLiteral("player-tap"), QStringLiteral("player-message-tap")};
    const RemoteWalk controls = walkWithRemote(window(), 300, taps);
    EXPECT_TRUE(controls.complete()) << controls.report().toStdString();
    for (const char* name : {"player-back", "player-favorite", "seek-bar", "player-play-pause", "player-skip-back",
                             "player-skip-forward", "player-mute", "player-fullscreen-toggle"})
        EXPECT_TRUE(controls.reachedName(QLatin1String(name))) << name << ": " << controls.report().toStdString();
    for (const char* menu : {"tracks-menu", "fit-menu"})
        EXPECT_TRUE(controls.reachedInside(QLatin1String(menu))) << menu << ": " << controls.report().toStdString();
    EXPECT_TRUE(controlsShown());
    expectRings(controls, "controls");
    EXPECT_TRUE(focusInside(QStringLiteral("player-controls"))) << focusedAt().toStdString();

    // OK on each: play/pause, mute and the star switch and switch back.
    const auto okOn = [&](const QString& name) {
        EXPECT_TRUE(walkToNamed(window(), name)) << name.toStdString() << " from " << focusedAt().toStdString();
        pressRemoteKey(window(), Qt::Key_Return);
    };
    okOn(QStringLiteral("player-play-pause"));
    EXPECT_TRUE(spinUntil([&] { return !player()->playing(); }));
    okOn(QStringLiteral("player-play-pause"));
    EXPECT_TRUE(spinUntil([&] { return player()->playing(); }));
    okOn(QStringLiteral("player-mute"));
    EXPECT_TRUE(spinUntil([&] { return player()->muted(); }));
    okOn(QStringLiteral("player-mute"));
    EXPECT_TRUE(spinUntil([&] { return !player()->muted(); }));
    okOn(QStringLiteral("player-favorite"));
    EXPECT_TRUE(spinUntil([&] { return find(QStringLiteral("player-favorite"))->property("favorite").toBool(); }));
    okOn(QStringLiteral("player-favorite"));
    EXPECT_TRUE(spinUntil([&] { return !find(QStringLiteral("player-favorite"))->property("favorite").toBool(); }));
    // A seek still under way (the walk's steps on the seek bar are sought as the focus leaves
    // it) lands first: the skip is measured from where the movie stands, not from a target the
    // engine reports until it gets there.
    ASSERT_TRUE(spinUntil([&] { return !player()->seeking(); }, 30s));
    const qint64 before = player()->positionMs();
    okOn(QStringLiteral("player-skip-forward"));
    EXPECT_TRUE(spinUntil([&] { return player()->positionMs() >= before + 5000; }))
        << before << " → " << player()->positionMs();

    // The menus open with OK, are walked, and Back closes them; a choice takes OK.
    for (const char* menu : {"tracks-menu", "fit-menu"}) {
        SCOPED_TRACE(menu);
        const QString popupName = QLatin1String(menu) + QStringLiteral("-popup");
        ASSERT_TRUE(walkToNamed(window(), QLatin1String(menu)));
        pressRemoteKey(window(), Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] {
            QObject* popup = find<QObject>(popupName);
            return popup && popup->property("opened").toBool();
        }));
        const RemoteWalk inside = walkWithRemote(window(), 100);
        EXPECT_TRUE(inside.complete()) << inside.report().toStdString();
        EXPECT_FALSE(inside.reached.isEmpty()) << inside.report().toStdString();
        expectRings(inside, menu);
        EXPECT_TRUE(controlsShown());
        pressRemoteKey(window(), Qt::Key_Back);
        EXPECT_TRUE(spinUntil([&] { return !find<QObject>(popupName)->property("visible").toBool(); }));
        EXPECT_TRUE(playerShown());
        // The keys are the player's again, not the menu button's.
        EXPECT_EQ(window()->activeFocusItem()->objectName(), QStringLiteral("player-focus")) << focusedAt().toStdString();
    }
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("fit-menu")));
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] {
        QObject* popup = find<QObject>(QStringLiteral("fit-menu-popup"));
        return popup && popup->property("opened").toBool();
    }));
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("fit-zoom")));
    pressRemoteKey(window(), Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return player()->fitName() == QStringLiteral("zoom"); }));
    // After a choice the next OK is the player's (pause), not a second opening of the menu.
    EXPECT_EQ(window()->activeFocusItem()->objectName(), QStringLiteral("player-focus")) << focusedAt().toStdString();
    ASSERT_TRUE(player()->playing());
    pressRemoteKey(window(), Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return !player()->playing(); }));
    EXPECT_FALSE(find<QObject>(QStringLiteral("fit-menu-popup"))->property("visible").toBool());

    // OK on the back arrow leaves the player.
    okOn(QStringLiteral("player-back"));
    EXPECT_TRUE(spinUntil([&] { return !playerShown(); }));
}

TEST_F(TvRemotePlayerInProgramTest, TheUpNextCardAtAMoviesEndTakesTheFocusAndItsButtonsTakeOk)
{
    startOnAMovieCard();
    if (HasFatalFailure()) return;
    playFocusedMovie();
    if (HasFatalFailure()) return;
    const QString first = player()->currentUrl();

    // A menu left open when the card comes closes, rather than stay over the card that took
    // the focus from it.
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("fit-menu")));
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] {
        QObject* popup = find<QObject>(QStringLiteral("fit-menu-popup"));
        return popup && popup->property("opened").toBool();
    }));

    // At the end the next movie's card takes the focus, counting down to play it.
    ASSERT_TRUE(spinUntil([&] { return player()->durationMs() > 0; }));
    player()->requestSeekTo(player()->durationMs() - 1000);
    ASSERT_TRUE(spinUntil([&] { return player()->ended(); }, 30s));
    ASSERT_TRUE(spinUntil([&] { return focusInside(QStringLiteral("upnext-card")); })) << focusedAt().toStdString();
    EXPECT_EQ(window()->activeFocusItem()->objectName(), QStringLiteral("upnext-play"));
    EXPECT_TRUE(spinUntil([&] { return !find<QObject>(QStringLiteral("fit-menu-popup"))->property("visible").toBool(); }));
    EXPECT_TRUE(focusInside(QStringLiteral("upnext-card"))) << focusedAt().toStdString();
    EXPECT_FALSE(find(QStringLiteral("upnext-title"))->property("text").toString().isEmpty());
    // Right leads to Cancel; OK on it stops the count: its button goes, and the focus stays on
    // the card. (Pressed once the card's buttons are laid out, as a person sees them.)
    settleRemoteWindow(window());
    pressRemoteKey(window(), Qt::Key_Right);
    ASSERT_EQ(window()->activeFocusItem()->objectName(), QStringLiteral("upnext-cancel")) << focusedAt().toStdString();
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] {
        QQuickItem* cancel = find(QStringLiteral("upnext-cancel"));
        return cancel && !cancel->isVisible();
    }));
    EXPECT_TRUE(spinUntil([&] {
        QQuickItem* focused = window()->activeFocusItem();
        return focusInside(QStringLiteral("upnext-card")) && focused->isVisible() && focused->activeFocusOnTab();
    })) << focusedAt().toStdString();
    QQuickItem* replay = find(QStringLiteral("upnext-replay"));
    EXPECT_TRUE(replay && replay->isVisible());

    // The whole player with the card over it is walked: the card's buttons and every control.
    // The seek bar's own Left and Right would seek back from the end and take the card away.
    const QStringList taps{QStringLiteral("player-tap"), QStringLiteral("player-message-tap")};
    const RemoteWalk walk = walkWithRemote(window(), 400, taps, {QStringLiteral("seek-bar")});
    EXPECT_TRUE(walk.complete()) << walk.report().toStdString();
    for (const char* name : {"upnext-play", "upnext-replay", "player-back", "seek-bar", "player-play-pause",
                             "player-fullscreen-toggle"})
        EXPECT_TRUE(walk.reachedName(QLatin1String(name))) << name << ": " << walk.report().toStdString();
    EXPECT_TRUE(walk.reachedInside(QStringLiteral("fit-menu"))) << walk.report().toStdString();
    expectRings(walk, "up next");
    EXPECT_TRUE(player()->ended());
    EXPECT_NE(find(QStringLiteral("upnext-card")), nullptr);

    // OK on Play next: the next movie plays, and the remote goes on in the player.
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("upnext-play"), 400, {QStringLiteral("seek-bar")}));
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return player()->currentUrl() != first; }));
    ASSERT_TRUE(spinUntil([&] { return player()->phase() == PlayerPhase::playing; }, 30s));
    EXPECT_TRUE(spinUntil([&] { return find(QStringLiteral("upnext-card")) == nullptr; }));
    EXPECT_TRUE(playerShown());
    EXPECT_TRUE(spinUntil([&] { return window()->activeFocusItem()->objectName() == QStringLiteral("player-focus"); }))
        << focusedAt().toStdString();
    pressRemoteKey(window(), Qt::Key_Return);
    EXPECT_TRUE(spinUntil([&] { return !player()->playing(); })) << focusedAt().toStdString();
}

TEST_F(TvRemotePlayerInProgramTest, AtTheEndOfAMovieWithNothingNextItsSuggestionsTakeTheFocusAndPlayWithOk)
{
    startOnAMovieCard({1280, 720}, moviesWithoutNext());
    if (HasFatalFailure()) return;
    playFocusedMovie();
    if (HasFatalFailure()) return;
    const QString first = player()->currentUrl();

    // No next movie: at the end the suggestions take the focus, on Watch again.
    ASSERT_TRUE(spinUntil([&] { return player()->durationMs() > 0; }));
    player()->requestSeekTo(player()->durationMs() - 1000);
    ASSERT_TRUE(spinUntil([&] { return player()->ended(); }, 30s));
    ASSERT_TRUE(spinUntil([&] { return focusInside(QStringLiteral("upnext-suggestions")); }))
        << focusedAt().toStdString();
    EXPECT_EQ(window()->activeFocusItem()->objectName(), QStringLiteral("upnext-replay"));
    EXPECT_EQ(find(QStringLiteral("upnext-card")), nullptr);

    // Every suggestion and every control is reached.
    const QStringList taps{QStringLiteral("player-tap"), QStringLiteral("player-message-tap")};
    const RemoteWalk walk = walkWithRemote(window(), 400, taps, {QStringLiteral("seek-bar")});
    EXPECT_TRUE(walk.complete()) << walk.report().toStdString();
    int tiles = 0;
    for (const QPointer<QQuickItem>& item : walk.reached)
        if (item && item->objectName().startsWith(QStringLiteral("upnext-suggestion-http"))) ++tiles;
    EXPECT_EQ(tiles, 4) << walk.report().toStdString();
    for (const char* name : {"upnext-replay", "player-play-pause", "player-back"})
        EXPECT_TRUE(walk.reachedName(QLatin1String(name))) << name << ": " << walk.report().toStdString();
    expectRings(walk, "suggestions");
    EXPECT_NE(find(QStringLiteral("upnext-suggestions")), nullptr);

    // OK on a suggestion plays it.
    ASSERT_TRUE(walkToNamed(window(), QStringLiteral("upnext-suggestion-row"), 400, {QStringLiteral("seek-bar")}));
    const QString chosen = window()->activeFocusItem()->objectName();
    ASSERT_TRUE(chosen.startsWith(QStringLiteral("upnext-suggestion-"))) << focusedAt().toStdString();
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return player()->currentUrl() != first; }));
    EXPECT_TRUE(chosen.endsWith(player()->currentUrl())) << chosen.toStdString() << " vs " << player()->currentUrl().toStdString();
    EXPECT_TRUE(spinUntil([&] { return player()->phase() == PlayerPhase::playing; }, 30s));
    EXPECT_TRUE(playerShown());
}

TEST_F(TvRemotePlayerInProgramTest, OnALiveChannelUpAndDownZapOkPausesAndEveryMenuKeyEntersTheControls)
{
    playALiveChannel();
    if (HasFatalFailure()) return;
    const QString first = player()->currentUrl();
    QQuickItem* view = find(QStringLiteral("player-view"));
    ASSERT_TRUE(view);

    // Playing live, Down and Up zap to the next channel and back; no control takes the focus.
    pressRemoteKey(window(), Qt::Key_Down);
    ASSERT_TRUE(spinUntil([&] { return player()->currentUrl() != first; }));
    EXPECT_EQ(window()->activeFocusItem()->objectName(), QStringLiteral("player-focus")) << focusedAt().toStdString();
    pressRemoteKey(window(), Qt::Key_Up);
    ASSERT_TRUE(spinUntil([&] { return player()->currentUrl() == first; }));
    ASSERT_TRUE(spinUntil([&] { return player()->phase() == PlayerPhase::playing; }, 30s));

    // The keyboard's Menu key, the remote's menu keys and a receiver's Info and Context-menu
    // keysyms (which Qt names no key) each put the focus on play/pause with its ring.
    const struct {
        const char* name;
        int key;
        quint32 keysym;
    } menuKeys[] = {{"Menu", Qt::Key_Menu, 0},
                    {"MenuKB", Qt::Key_MenuKB, 0},
                    {"Info", Qt::Key_Info, 0},
                    {"Settings", Qt::Key_Settings, 0},
                    {"receiver Info", Qt::Key_unknown, 0x10081166},
                    {"receiver Context menu", Qt::Key_unknown, 0x100811b6}};
    for (const auto& menuKey : menuKeys) {
        SCOPED_TRACE(menuKey.name);
        // The keys back with the view, as when the controls fall asleep.
        QMetaObject::invokeMethod(view, "takeKeys");
        ASSERT_EQ(window()->activeFocusItem()->objectName(), QStringLiteral("player-focus"));
        QKeyEvent press(QEvent::KeyPress, menuKey.key, Qt::NoModifier, 0, menuKey.keysym, 0);
        QCoreApplication::sendEvent(window(), &press);
        QKeyEvent release(QEvent::KeyRelease, menuKey.key, Qt::NoModifier, 0, menuKey.keysym, 0);
        QCoreApplication::sendEvent(window(), &release);
        EXPECT_TRUE(spinUntil([&] { return focusInside(QStringLiteral("player-play-pause")); })) << focusedAt().toStdString();
        settleRemoteWindow(window());
        expectRing(menuKey.name);
    }
    EXPECT_TRUE(player()->playing());
    EXPECT_EQ(player()->currentUrl(), first);

    // With the controls shown OK on the view pauses; paused, Down enters the controls.
    QMetaObject::invokeMethod(view, "takeKeys");
    ASSERT_TRUE(controlsShown());
    pressRemoteKey(window(), Qt::Key_Return);
    ASSERT_TRUE(spinUntil([&] { return !player()->playing(); }));
    pressRemoteKey(window(), Qt::Key_Down);
    ASSERT_TRUE(spinUntil([&] { return focusInside(QStringLiteral("player-play-pause")); })) << focusedAt().toStdString();
    EXPECT_EQ(player()->currentUrl(), first);

    // Every control of the live channel is reached with a ring, and so is every choice of its
    // menus, which Back closes.
    const QStringList taps{QStringLiteral("player-tap"), QStringLiteral("player-message-tap")};
    const RemoteWalk controls = walkWithRemote(window(), 300, taps, {QStringLiteral("seek-bar")});
    EXPECT_TRUE(controls.complete()) << controls.report().toStdString();
    for (const char* name : {"player-back", "player-favorite", "player-play-pause", "player-mute",
                             "player-fullscreen-toggle"})
        EXPECT_TRUE(controls.reachedName(QLatin1String(name))) << name << ": " << controls.report().toStdString();
    for (const char* menu : {"tracks-menu", "fit-menu"})
        EXPECT_TRUE(controls.reachedInside(QLatin1String(menu))) << menu << ": " << controls.report().toStdString();
    expectRings(controls, "live controls");
    for (const char* menu : {"tracks-menu", "fit-menu"}) {
        SCOPED_TRACE(menu);
        const QString popupName = QLatin1String(menu) + QStringLiteral("-popup");
        ASSERT_TRUE(walkToNamed(window(), QLatin1String(menu), 300, {QStringLiteral("seek-bar")}));
        pressRemoteKey(window(), Qt::Key_Return);
        ASSERT_TRUE(spinUntil([&] {
            QObject* popup = find<QObject>(popupName);
            return popup && popup->property("opened").toBool();
        }));
        const RemoteWalk inside = walkWithRemote(window(), 100);
        EXPECT_FALSE(inside.reached.isEmpty()) << inside.report().toStdString();
        expectRings(inside, menu);
        pressRemoteKey(window(), Qt::Key_Back);
        EXPECT_TRUE(spinUntil([&] { return !find<QObject>(popupName)->property("visible").toBool(); }));
        EXPECT_TRUE(playerShown());
    }

    // Back leaves the player.
    pressRemoteKey(window(), Qt::Key_Back);
    EXPECT_TRUE(spinUntil([&] { return !playerShown(); }));
}
