// The player view's up-next slot over a player controller on fake time: in the credits the
// overlay shows only for a next entry, after the end suggestions show too.
#include "app/screens/home/player_view_host.h"
#include "app/widgets/player/up_next_ui.h"
#include "tests/support/english_player_window.h"
#include "player_controller_clock_fixture.h"
#include "tests/support/item_tree.h"

#include <algorithm>

namespace {


// The suggestion is included either way, so the two forms differ only in the next entry and its
// episode position. That lets a test tell an overlay held back in the credits from one with
// nothing to show.
UpNext playerViewUpNextOf(bool withNext)
{
    UpNext upNext;
    if (withNext) {
        upNext.next = entryAt(QStringLiteral("http://panel.test:8080/series/user/pass/41.mkv"), "S01 E02");
        upNext.episode = EpisodePosition{1, 2};
    }
    UpNextSuggestion suggestion;
    suggestion.channel = entryAt(QStringLiteral("http://panel.test:8080/movie/user/pass/50.mkv"));
    suggestion.title = QStringLiteral("Otra película");
    upNext.suggestions.append(suggestion);
    return upNext;
}

// The host property starts as null and is filled in by SetUp once the window exists; the binding
// then hands it to the view. overlayShows() finds the view by its object name.
const QByteArray playerViewUpNextHost =
    "Window { id: root; width: 960; height: 540; color: \"black\"\n"
    "    property QtObject player: null\n"
    "    property PlayerViewHost host: null\n"
    "    PlayerView { objectName: \"view\"; anchors.fill: parent; player: root.player; fullscreen: true\n"
    "        host: root.host }\n"
    "}\n";

} // namespace

class PlayerViewUpNextTest : public PlayerControllerClockTest {
protected:
    void SetUp() override
    {
        // Runs first because the window below is given the controller.
        PlayerControllerClockTest::SetUp();
        PlayerFullscreenRequest request;
        request.select = [](const ChannelPtr&) {};
        // Returns the member as it is at the time of the call, so a test must set upNext before it
        // starts the entry. The counter shows how often the view asks.
        request.upNextFor = [this](const ChannelPtr&) {
            ++asked;
            return upNext;
        };
        host = std::make_unique<PlayerViewHost>(std::move(request));
        window = englishPlayerWindow(playerViewUpNextHost, l10n, controller.get());
        ASSERT_NE(window->window(), nullptr);
        window->window()->setProperty("host", QVariant::fromValue<QObject*>(host.get()));
    }

    void TearDown() override
    {
        // The window goes first, since its items still refer to the host and the controller.
        window.reset();
        host.reset();
        l10n.reset();
    }

    // Needs both the view's overlayShown flag and a visible item named after this entry, so an
    // overlay left over from another entry does not count.
    bool overlayShows(const QString& url) const
    {
        QObject* view = window->window()->findChild<QObject*>(QStringLiteral("view"));
        const bool shown = view && view->property("overlayShown").toBool();
        return shown && std::ranges::any_of(
                            itemsNamed(window->window()->contentItem(), QStringLiteral("upnext-") + url),
                            [](QQuickItem* item) { return item->isVisible(); });
    }

    std::optional<UpNext> upNext;
    int asked = 0;
    std::unique_ptr<PlayerViewHost> host;
    std::unique_ptr<AppL10nContext> l10n;
    std::unique_ptr<QmlWindow> window;
};

TEST_F(PlayerViewUpNextTest, InTheCreditsOnlyANextEntryShowsAfterTheEndSuggestionsToo)
{
    for (const bool withNext : {true, false}) {
        SCOPED_TRACE(withNext ? "a next entry" : "suggestions only");
        // A different address for each pass makes the second one a new entry, for which the view
        // has to ask again.
        const QString url = QStringLiteral("http://panel.test:8080/series/user/pass/%1.mkv").arg(withNext ? 40 : 42);
        upNext = playerViewUpNextOf(withNext);
        // A 45-minute episode 30 s before its end: in its credits.
        playUntilPlaying(url, 0ms, playingAt(45min - 30s, 45min));
        ASSERT_TRUE(controller->inCredits());
        ASSERT_TRUE(window->settle());
        // 30 s before the end lies inside the 60 s credits of an episode; with suggestions alone
        // the overlay must still wait.
        EXPECT_EQ(overlayShows(url), withNext);

        // The final state is reported as no longer playing at the full length, followed by the
        // ended status.
        PlaybackState end = playingAt(45min, 45min);
        end.playing = false;
        lastEngine()->report(end);
        lastEngine()->report(EngineStatus::ended);
        FakePlayerClock::settle();
        ASSERT_TRUE(controller->ended());
        ASSERT_TRUE(window->settle());
        EXPECT_TRUE(overlayShows(url));
    }
    // Each entry passes through credits and end, yet the view asks only once for it: two entries,
    // two calls.
    EXPECT_EQ(asked, 2) << "once per entry URL";
}

TEST_F(PlayerViewUpNextTest, InTelevisionModeFocusMovesIntoTheOverlay)
{
    TelevisionMode television;
    const QString url = QStringLiteral("http://panel.test:8080/series/user/pass/43.mkv");
    upNext = playerViewUpNextOf(true);
    // Five minutes before the end is outside the 60 s window, so the overlay is first seen hidden
    // and its later appearance comes from the new position.
    playUntilPlaying(url, 0ms, playingAt(45min - 5min, 45min));
    ASSERT_TRUE(window->settle());
    ASSERT_FALSE(overlayShows(url));

    lastEngine()->report(playingAt(45min - 30s, 45min));
    FakePlayerClock::settle();
    ASSERT_TRUE(window->settle());
    ASSERT_TRUE(overlayShows(url));
    QQuickItem* overlay = nullptr;
    // Climbs from the focused item through its parents, so focus on any item inside the overlay
    // counts. The wait allows for focus that moves only after the overlay has appeared.
    ASSERT_TRUE(spinUntil(
        [&] {
            for (QQuickItem* at = window->focused(); at; at = at->parentItem())
                if (at->objectName() == QStringLiteral("upnext-") + url) overlay = at;
            return overlay != nullptr;
        },
        2s))
        << (window->focused() ? window->focused()->objectName().toStdString() : "no focus");
}
