// The up-next overlay offscreen, hosted as the player view hosts it, over a player controller on
// fake time: its element keys in each state, the countdown and its actions, the layouts and
// focus in TV mode.
#include <QSignalSpy>

#include "app/widgets/player/up_next_ui.h"
#include "tests/support/english_player_window.h"
#include "player_controller_clock_fixture.h"
#include "tests/support/item_tree.h"

namespace {

// Both the offered entry and the expected played() address come from this constant, so the tests
// compare what was played by URL string.
const QString upNextOverlayNextUrl = QStringLiteral("http://panel.test:8080/series/user/pass/41.mkv");

UpNext upNextOverlayNext()
{
    UpNext upNext;
    upNext.next = entryAt(upNextOverlayNextUrl, QStringLiteral("S01 E02"));
    // The title differs from the entry's own name on purpose: when the card reads "El puerto de
    // invierno", the text must come from this field and not from the entry, which is called "S01
    // E02". The position below is what the detail line is checked against.
    upNext.title = QStringLiteral("El puerto de invierno");
    upNext.episode = EpisodePosition{1, 2};
    return upNext;
}

// Leaves `next` unset, so the overlay has only suggestions to offer. The index goes into each URL
// (a count of 3 gives 50.mkv, 51.mkv and 52.mkv), which has to stay distinct because the tiles are
// looked up by URL.
UpNext upNextOverlaySuggestions(int count)
{
    UpNext upNext;
    for (int i = 0; i < count; ++i) {
        UpNextSuggestion suggestion;
        suggestion.channel = entryAt(QStringLiteral("http://panel.test:8080/movie/user/pass/5%1.mkv").arg(i));
        suggestion.title = QStringLiteral("Película %1").arg(i);
        suggestion.group = QStringLiteral("Drama");
        upNext.suggestions.append(suggestion);
    }
    return upNext;
}

// The Loader creates the overlay only while a player and an offer are set and overlayShown()
// agrees, so a hidden overlay does not exist at all. Autoplay needs both the setting and an entry
// whose countdown was not cancelled. Play and replay are just recorded here, as a signal and a
// counter, and start nothing; hide, cancel and the switch-off link act on the real controller and
// preferences, where the tests read the result.
const QByteArray upNextOverlayHost =
    "Window { id: root; width: 1280; height: 720; color: \"black\"\n"
    "    property QtObject player: null\n"
    "    property QtObject preferences: null\n"
    "    property var upNext: null\n"
    "    property int replays: 0\n"
    "    signal played(var item)\n"
    "    FocusScope { objectName: \"view-focus\"; anchors.fill: parent; focus: true }\n"
    "    Loader {\n"
    "        anchors.fill: parent\n"
    "        active: root.player !== null && root.upNext !== null\n"
    "                && UpNextUi.overlayShown({hasEntry: root.player.hasCurrent, ended: root.player.ended,\n"
    "                                          inCredits: root.player.inCredits,\n"
    "                                          upNextHidden: root.player.upNextHidden, canPlay: true},\n"
    "                                         root.upNext)\n"
    "        sourceComponent: UpNextOverlay {\n"
    "            objectName: \"upnext-\" + root.player.currentUrl\n"
    "            player: root.player\n"
    "            upNext: root.upNext\n"
    "            ended: root.player.ended\n"
    "            paused: !root.player.ended && !root.player.playing\n"
    "            autoplay: root.preferences.autoplayNext && !root.player.autoNextCancelled\n"
    "            onPlay: (item) => root.played(item)\n"
    "            onReplay: root.replays++\n"
    "            onDisableAutoplay: root.preferences.requestSetAutoplayNext(false)\n"
    "            onHide: root.player.hideUpNext()\n"
    "            onCancelAutoplay: root.player.cancelAutoNext()\n"
    "        }\n"
    "    }\n"
    "}\n";

} // namespace

// Each test offers an UpNext, plays a movie to some distance from its end and then checks the item
// tree. Order matters: the helpers that report a state need an engine, so something must have been
// played before reachTheEnd().
class UpNextOverlayTest : public PlayerControllerClockTest {
protected:
    void SetUp() override
    {
        PlayerControllerClockTest::SetUp();
        // The window gets a plain pointer to the controller, which therefore has to exist by now
        // and outlive the window. `l10n` is handed over still empty, and en() dereferences it
        // later.
        window = englishPlayerWindow(upNextOverlayHost, l10n, controller.get());
        // A fatal failure in SetUp() makes GoogleTest skip the test body, so the tests use
        // `window` without checking it again.
        ASSERT_NE(window->window(), nullptr);
        // Set before any offer: the overlay's autoplay binding reads root.preferences as soon as
        // the Loader creates it.
        window->window()->setProperty("preferences", QVariant::fromValue<QObject*>(&preferences));
        // The signal is declared in QML, so there is no C++ member to point to; a QML `var`
        // parameter appears as QVariant in the signature string.
        played = std::make_unique<QSignalSpy>(window->window(), SIGNAL(played(QVariant)));
    }

    void TearDown() override
    {
        // Released from the dependent end: the spy listens to the window, and the window was built
        // with the localizations.
        played.reset();
        window.reset();
        l10n.reset();
    }

    // Replaces the whole offer, also while an overlay is showing. An ASSERT that fails in a helper
    // leaves only the helper; the calling test goes on.
    void offer(const UpNext& upNext)
    {
        window->window()->setProperty("upNext", upNextToVariant(upNext));
        ASSERT_TRUE(window->settle());
    }

    // A 100-minute movie, `left` before its end.
    void playMovieWithLeft(std::chrono::milliseconds left)
    {
        // With 60 s left, for example, the engine reports 99 of 100 minutes.
        playUntilPlaying(movieUrl, 0ms, playingAt(100min - left, 100min));
        ASSERT_TRUE(window->settle());
    }

    void reachTheEnd()
    {
        // The engine first reports a stopped state at the full length and then the ended status.
        // The controller is checked before the window settles, so a controller that missed the end
        // is not mistaken for an overlay fault.
        PlaybackState end = playingAt(100min, 100min);
        end.playing = false;
        lastEngine()->report(end);
        lastEngine()->report(EngineStatus::ended);
        FakePlayerClock::settle();
        ASSERT_TRUE(controller->ended());
        ASSERT_TRUE(window->settle());
    }

    // Through the item tree: list delegates are not QObject children of the list.
    QQuickItem* find(const QString& key) const { return itemNamed(window->window()->contentItem(), key); }
    // An item that does not exist counts as not shown, just like an invisible one. isVisible()
    // also takes the parents into account, so an item inside a hidden group is not shown either.
    bool shows(const QString& key) const
    {
        QQuickItem* item = find(key);
        return item && item->isVisible();
    }
    QString text(const QString& key) const
    {
        QQuickItem* item = find(key);
        // The marker keeps a missing item apart from one whose text is empty.
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    }
    QRectF sceneRect(const QString& key) const
    {
        QQuickItem* item = find(key);
        // Mapping to the scene includes any scaling of the parents, so this is the size as drawn.
        // A missing item gives a null rectangle.
        return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())) : QRectF();
    }
    void click(const QString& key)
    {
        QQuickItem* item = find(key);
        ASSERT_TRUE(item && item->isVisible()) << key.toStdString();
        window->click(item);
        // Whatever the click started on the controller's side finishes first, then the window
        // catches up with the changed state.
        FakePlayerClock::settle();
        ASSERT_TRUE(window->settle());
    }
    QStringList playedUrls() const
    {
        QStringList urls;
        for (const QList<QVariant>& call : *played) {
            // Each recorded call is a list of arguments, and the first is the played item. One
            // that holds no entry becomes a marker, so the comparison fails readably instead of
            // dereferencing null.
            const ChannelPtr entry = upNextEntryOf(call.at(0));
            urls.append(entry ? entry->url() : QStringLiteral("<no entry>"));
        }
        return urls;
    }
    void expectKeys(const QStringList& shown, const QStringList& hidden) const
    {
        // EXPECT rather than ASSERT, so one run names every key that is wrong.
        for (const QString& key : shown)
            EXPECT_TRUE(shows(key)) << key.toStdString() << " should show";
        for (const QString& key : hidden)
            EXPECT_FALSE(shows(key)) << key.toStdString() << " should not show";
    }
    const AppLocalizations& en() const { return l10n->l10n(); }

    // Members are destroyed in reverse order, so this order gives the same sequence as TearDown():
    // spy, window, localizations.
    std::unique_ptr<AppL10nContext> l10n;
    std::unique_ptr<QmlWindow> window;
    std::unique_ptr<QSignalSpy> played;
};

TEST_F(UpNextOverlayTest, TheEndCountsDownOnTheCardAndPlaysTheNextOnce)
{
    offer(upNextOverlayNext());
    // Twenty minutes is far outside the credits of a 100-minute movie, which are its last 240 s.
    playMovieWithLeft(20min);
    EXPECT_FALSE(shows(QStringLiteral("upnext-card"))) << "not before the credits";

    reachTheEnd();
    EXPECT_TRUE(shows(QStringLiteral("upnext-") + movieUrl)) << "keyed by the entry's URL";
    expectKeys({"upnext-card", "upnext-seconds", "upnext-play", "upnext-cancel", "upnext-disable-autoplay",
                "upnext-poster"},
               {"upnext-replay", "upnext-hide", "upnext-suggestions"});
    EXPECT_EQ(text(QStringLiteral("upnext-heading")), en().upNextCountdownHeading());
    EXPECT_EQ(text(QStringLiteral("upnext-title")), "El puerto de invierno");
    EXPECT_EQ(text(QStringLiteral("upnext-detail")), en().commonSeasonEpisode(1, 2));
    EXPECT_EQ(text(QStringLiteral("upnext-seconds")), "30");

    // The count starts at 30, so 29 s later it reads 1 and nothing has played; the next second
    // fires it.
    clock->advance(29s);
    ASSERT_TRUE(window->settle());
    EXPECT_EQ(text(QStringLiteral("upnext-seconds")), "1");
    EXPECT_EQ(played->count(), 0);
    clock->advance(1s);
    EXPECT_EQ(playedUrls(), QStringList{upNextOverlayNextUrl});

    // Continue after the countdown fired does nothing more.
    ASSERT_TRUE(window->settle());
    // The host starts nothing on played(), so the card is still there to click. The overlay itself
    // has to remember that it has already played.
    click(QStringLiteral("upnext-play"));
    clock->advance(60s);
    EXPECT_EQ(played->count(), 1);
}

TEST_F(UpNextOverlayTest, InTheCreditsContinueAndHideUntilTheEnd)
{
    offer(upNextOverlayNext());
    // 200 s left is inside the 240 s credits window, so the card shows while the movie is still
    // playing.
    playMovieWithLeft(200s);
    expectKeys({"upnext-card", "upnext-play", "upnext-hide"},
               {"upnext-seconds", "upnext-cancel", "upnext-replay", "upnext-disable-autoplay"});
    EXPECT_EQ(text(QStringLiteral("upnext-heading")), en().upNextHeading());
    clock->advance(60s);
    EXPECT_EQ(played->count(), 0) << "no countdown before the end";

    click(QStringLiteral("upnext-hide"));
    EXPECT_TRUE(controller->upNextHidden());
    EXPECT_FALSE(shows(QStringLiteral("upnext-card")));
    // A fresh position, still in the credits, must not bring the card back.
    lastEngine()->report(playingAt(100min - 100s, 100min));
    FakePlayerClock::settle();
    ASSERT_TRUE(window->settle());
    EXPECT_FALSE(shows(QStringLiteral("upnext-card"))) << "hidden for the rest of the credits";

    // Hiding covers the credits only: at the end the card returns, now with the countdown.
    reachTheEnd();
    expectKeys({"upnext-card", "upnext-seconds", "upnext-cancel"}, {"upnext-hide"});

    // Continue plays at once.
    click(QStringLiteral("upnext-play"));
    EXPECT_EQ(playedUrls(), QStringList{upNextOverlayNextUrl});
    // Well past the 30 s count, which must not play the entry a second time after the click.
    clock->advance(60s);
    EXPECT_EQ(played->count(), 1);
}

TEST_F(UpNextOverlayTest, CancelAndTheSwitchOffLink)
{
    offer(upNextOverlayNext());
    playMovieWithLeft(60s);
    reachTheEnd();
    // Cancels in the middle of the count, with 25 s to go.
    clock->advance(5s);
    click(QStringLiteral("upnext-cancel"));
    EXPECT_TRUE(controller->autoNextCancelled());
    expectKeys({"upnext-card", "upnext-play", "upnext-replay"},
               {"upnext-seconds", "upnext-cancel", "upnext-hide", "upnext-disable-autoplay"});
    EXPECT_EQ(text(QStringLiteral("upnext-heading")), en().upNextHeading());
    clock->advance(60s);
    EXPECT_EQ(played->count(), 0);
    EXPECT_TRUE(preferences.autoplayNext()) << "Cancel leaves the setting alone";
    // Watch again only raises the host's counter, so the controller stays at the end until the
    // movie is played again below.
    click(QStringLiteral("upnext-replay"));
    EXPECT_EQ(window->window()->property("replays").toInt(), 1);

    // Playing the entry again forgets the cancel: the count is back, and the link switches
    // autoplay off for good.
    playMovieWithLeft(60s);
    EXPECT_FALSE(controller->autoNextCancelled());
    reachTheEnd();
    ASSERT_TRUE(shows(QStringLiteral("upnext-seconds")));
    click(QStringLiteral("upnext-disable-autoplay"));
    // Lets the requested change reach the store before it is read.
    FakePlayerClock::settle();
    EXPECT_EQ(preferences.store().getString(QStringLiteral("player_autoplay_next")), "off");
    EXPECT_FALSE(preferences.autoplayNext());
    // The link also cancels the count for the current entry, besides changing the stored setting.
    EXPECT_TRUE(controller->autoNextCancelled());
    expectKeys({"upnext-play", "upnext-replay"}, {"upnext-seconds", "upnext-disable-autoplay"});
    clock->advance(60s);
    EXPECT_EQ(played->count(), 0);
}

TEST_F(UpNextOverlayTest, WithAutoplayOffTheEndOffersContinueAndWatchAgainOnly)
{
    // Finished before the offer, so no countdown ever starts. The link to switch autoplay off has
    // nothing left to do and stays hidden.
    runTask(preferences.setAutoplayNext(false));
    offer(upNextOverlayNext());
    playMovieWithLeft(60s);
    reachTheEnd();
    expectKeys({"upnext-card", "upnext-play", "upnext-replay"},
               {"upnext-seconds", "upnext-cancel", "upnext-hide", "upnext-disable-autoplay"});
    EXPECT_EQ(text(QStringLiteral("upnext-heading")), en().upNextHeading());
    clock->advance(120s);
    EXPECT_EQ(played->count(), 0);
}

TEST_F(UpNextOverlayTest, SuggestionsAfterTheEndInListOrderAndFinishedWithoutAny)
{
    const UpNext suggestions = upNextOverlaySuggestions(5);
    offer(suggestions);
    playMovieWithLeft(60s);
    EXPECT_FALSE(shows(QStringLiteral("upnext-suggestions"))) << "suggestions wait for the end";

    reachTheEnd();
    expectKeys({"upnext-suggestions", "upnext-replay", "upnext-suggestion-row"},
               {"upnext-card", "upnext-seconds"});
    EXPECT_EQ(text(QStringLiteral("upnext-suggestions-heading")), en().upNextSuggestionsHeading());
    // Below any position inside the window, so the first tile passes the comparison too.
    qreal lastX = -1;
    for (const UpNextSuggestion& suggestion : suggestions.suggestions) {
        const QRectF tile = sceneRect(QStringLiteral("upnext-suggestion-") + suggestion.channel->url());
        ASSERT_FALSE(tile.isNull()) << suggestion.title.toStdString();
        EXPECT_GT(tile.x(), lastX) << "tiles in list order";
        EXPECT_EQ(tile.width(), 104);
        lastX = tile.x();
    }
    clock->advance(60s);
    EXPECT_EQ(played->count(), 0) << "suggestions never play by themselves";
    click(QStringLiteral("upnext-suggestion-") + suggestions.suggestions[2].channel->url());
    EXPECT_EQ(playedUrls(), QStringList{suggestions.suggestions[2].channel->url()});

    // Neither a next entry nor suggestions: the panel still appears after the end, with the
    // finished heading and no row.
    offer(UpNext{});
    expectKeys({"upnext-suggestions", "upnext-replay"}, {"upnext-suggestion-row", "upnext-card"});
    EXPECT_EQ(text(QStringLiteral("upnext-suggestions-heading")), en().upNextFinished());
    click(QStringLiteral("upnext-replay"));
    EXPECT_EQ(window->window()->property("replays").toInt(), 1);
}

TEST_F(UpNextOverlayTest, CompactAtTheTopBelow460TallAtTheBottomFrom460)
{
    playMovieWithLeft(60s);
    reachTheEnd();
    struct Case {
        const char* what;
        int width, height;
        bool withNext;
        // Only x and width are compared from this rectangle. The vertical place follows from the
        // window height in the loop, so y and height are not used.
        QRectF expected; // where the card or the panel sits
        bool poster;
    };
    // A card is 380 wide and sits 12 from the right edge, or 8 when compact: 1280 - 12 - 380 = 888
    // against 892. The suggestions are 760 wide and centred, at x = 260. In a window too narrow
    // for that, both take its width less 12 on each side, as 300 - 24 = 276. The 459 and 460 cases
    // pin the switch between layouts.
    const Case cases[] = {
        {"card, tall", 1280, 460, true, {1280 - 12 - 380, 0, 380, 0}, true},
        {"card, compact", 1280, 459, true, {1280 - 8 - 380, 8, 380, 0}, false},
        {"card, narrow", 300, 720, true, {12, 0, 300 - 24, 0}, false},
        {"suggestions, tall", 1280, 720, false, {(1280 - 760) / 2.0, 0, 760, 0}, false},
        {"suggestions, compact", 1280, 400, false, {(1280 - 760) / 2.0, 8, 760, 0}, false},
        {"suggestions, narrow", 500, 720, false, {12, 0, 500 - 24, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        offer(c.withNext ? upNextOverlayNext() : upNextOverlaySuggestions(8));
        window->window()->resize(c.width, c.height);
        ASSERT_TRUE(window->settle());
        const QString key = c.withNext ? QStringLiteral("upnext-card") : QStringLiteral("upnext-suggestions");
        const QRectF rect = sceneRect(key);
        EXPECT_NEAR(rect.x(), c.expected.x(), 0.5);
        EXPECT_NEAR(rect.width(), c.expected.width(), 0.5);
        // At 720 tall the bottom edge is at 608, at 460 it is at 348.
        if (c.height >= 460)
            EXPECT_NEAR(rect.bottom(), c.height - 112, 0.5) << "above the controls bar";
        else
            EXPECT_NEAR(rect.top(), 8, 0.5) << "at the top";
        if (c.withNext) { EXPECT_EQ(shows(QStringLiteral("upnext-poster")), c.poster); }
        if (!c.withNext) {
            const QRectF row = sceneRect(QStringLiteral("upnext-suggestion-row"));
            EXPECT_EQ(row.height(), c.height >= 460 ? 176 : 54);
        }
    }

    // Too low for its content: scaled down, never clipped.
    offer(upNextOverlayNext());
    window->window()->resize(1280, 150);
    ASSERT_TRUE(window->settle());
    // The scene rectangle includes the scale, so the card as drawn must fit between 8 and 142,
    // give or take half a pixel.
    const QRectF squeezed = sceneRect(QStringLiteral("upnext-card"));
    EXPECT_GE(squeezed.top(), 8 - 0.5);
    EXPECT_LE(squeezed.bottom(), 150 - 8 + 0.5);
}

TEST_F(UpNextOverlayTest, InTvModeFocusCanEnterTheOverlay)
{
    // Created before the offer, so the overlay is built in TV mode, and kept until the test ends.
    TelevisionMode television;
    offer(upNextOverlayNext());
    playMovieWithLeft(60s);
    reachTheEnd();
    QQuickItem* overlay = find(QStringLiteral("upnext-") + movieUrl);
    ASSERT_NE(overlay, nullptr);
    EXPECT_FALSE(overlay->activeFocusOnTab()) << "the group itself takes no focus";
    QVariant result;
    // A QML function without declared types returns a QVariant, so the result is taken as one and
    // converted.
    QMetaObject::invokeMethod(overlay, "focusInto", Q_RETURN_ARG(QVariant, result));
    EXPECT_TRUE(result.toBool());
    ASSERT_NE(window->focused(), nullptr);
    EXPECT_EQ(window->focused()->objectName(), "upnext-play");
    window->press(Qt::Key_Tab);
    ASSERT_NE(window->focused(), nullptr);
    EXPECT_EQ(window->focused()->objectName(), "upnext-cancel");
    window->press(Qt::Key_Space);
    FakePlayerClock::settle();
    EXPECT_TRUE(controller->autoNextCancelled()) << "a focused button acts on the remote's select";

    offer(upNextOverlaySuggestions(3));
    // Looked up again instead of reusing `overlay`, since the Loader owns the item and may have
    // replaced it. With suggestions, focus enters at the replay button and not at the first tile.
    QMetaObject::invokeMethod(find(QStringLiteral("upnext-") + movieUrl), "focusInto",
                              Q_RETURN_ARG(QVariant, result));
    EXPECT_TRUE(result.toBool());
    ASSERT_NE(window->focused(), nullptr);
    EXPECT_EQ(window->focused()->objectName(), "upnext-replay");
}
