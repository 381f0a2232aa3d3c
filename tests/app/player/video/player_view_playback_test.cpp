// The player view over a real clip played by a player controller on the test's own X server,
// with the controller's timers on fake time: keys reaching the controller, the controls' sleep,
// the exit button while waiting, a detached preview, the up-next slot, and the fullscreen route.
#include <QGuiApplication>
#include <QSignalSpy>
#include <QStyleHints>

#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/l10n/playback_labels.h"
#include "app/player/channel_ref.h"
#include "app/player/player_controller.h"
#include "app/player/player_preferences.h"
#include "app/screens/home/player_view_host.h"
#include "app/widgets/player/player_route.h"
#include "app/widgets/player/player_view_state.h"
#include "tests/support/english_player_window.h"
#include "tests/app/player/tracked_engines_fixture.h"
#include "tests/support/fake_player_clock.h"
#include "tests/support/item_tree.h"
#include "video_view_fixture.h"

using namespace std::chrono_literals;

// The fixture puts a PlayerView at the bottom of a StackView and ties it to a tracked controller.
// Two kinds of time run side by side: the controller's timers move when a test calls
// clock->advance, while libmpv, the server and the drawing take real time and are waited for with
// spinUntil. A check on a timer can thus follow an advance directly, but one on playback or on the
// screen needs a wait.
class PlayerViewPlaybackTest : public TrackedEnginesTest<VideoViewTest> {
protected:
    void SetUp() override
    {
        TrackedEnginesTest::SetUp();
        serve("/movie/user/pass/5.mkv", MediaClips::mkvWithTracks());
        PlayerControllerOptions options;
        options.preferences = &preferences;
        // The controller shares this clock object with the fixture, so an advance in a test
        // reaches the controller's timers.
        options.clock = clock;
        makeTrackedController(options);
        PlayerFullscreenRequest request;
        request.select = [](const ChannelPtr&) {};
        // Each question is recorded with its URL, which lets a test count how often the view
        // asked. The answer holds one suggestion whatever the entry, so the slot has something to
        // show.
        request.upNextFor = [this](const ChannelPtr& entry) {
            upNextUrls.append(entry->url());
            UpNext upNext;
            UpNextSuggestion suggestion;
            suggestion.channel = channelAt(QUrl(QStringLiteral("http://example.invalid/2.mkv")),
                                           QStringLiteral("Otra película"));
            suggestion.title = QStringLiteral("Otra película");
            suggestion.group = QStringLiteral("Cine");
            upNext.suggestions.append(suggestion);
            return std::optional<UpNext>(upNext);
        };
        // The request is moved away here and must not be used afterwards. Its callback writes to
        // upNextUrls, which is declared before the host and so outlives it.
        host = std::make_unique<PlayerViewHost>(std::move(request));
        // The root's properties are the tests' switches: "fullscreen" also turns the inline
        // preview off, and "detached" goes straight to the view. The stack starts at depth 1 with
        // the view. pushDialog uses an immediate push, so the depth can be read right after the
        // call.
        window = englishPlayerWindow(
            "Window { id: root; width: 960; height: 540; color: \"black\"\n"
            "    property QtObject player: null\n"
            "    property var entry: null\n"
            "    property bool detached: false\n"
            "    property bool fullscreen: false\n"
            "    property PlayerViewHost host: null\n"
            "    StackView { id: nav; objectName: \"navigator\"; anchors.fill: parent\n"
            "        initialItem: PlayerView { objectName: \"view\"; player: root.player; item: root.entry\n"
            "            inlinePreview: !root.fullscreen; fullscreen: root.fullscreen; detached: "
            "root.detached\n"
            "            host: root.host } }\n"
            "    Component { id: dialogPage; Rectangle { objectName: \"dialog-page\"; color: \"#333333\" } "
            "}\n"
            "    function pushDialog() { nav.push(dialogPage, {}, StackView.Immediate) }\n"
            "    Component.onCompleted: PlayerRoute.navigator = nav\n"
            "}\n",
            l10n, controller.get());
        ASSERT_NE(window->window(), nullptr);
        // The host is handed over once the window exists, so the view's bindings first see null
        // and then this object.
        window->window()->setProperty("host", QVariant::fromValue<QObject*>(host.get()));
        view = item(QStringLiteral("view"));
        ASSERT_NE(view, nullptr);
        // Both this and the view belong to the window. The pointers are good until TearDown resets
        // it.
        viewState = view->findChild<PlayerViewState*>();
        ASSERT_NE(viewState, nullptr);
    }

    void TearDown() override
    {
        // PlayerRoute is a shared instance that outlives this window, so it has to let go of the
        // StackView before the view is destroyed.
        PlayerRoute::instance()->setNavigator(nullptr);
        // The window goes while the base fixture still has the controller that the QML items point
        // to.
        window.reset();
        TrackedEnginesTest::TearDown();
    }

    // The window's entry and the controller get the same channel, the entry first, so the view
    // already has its item when the phase starts to change. The call returns without waiting for
    // the opening; reaches() does that.
    void play(const QUrl& url, const QString& name = QStringLiteral("Película"))
    {
        const ChannelPtr entry = channelAt(url, name);
        window->window()->setProperty("entry", QVariant::fromValue(ChannelRef(entry)));
        tasks.push_back(controller->play(entry));
    }
    bool reaches(PlayerPhase phase, std::chrono::milliseconds limit = 30s)
    {
        return spinUntil([&] { return controller->phase() == phase; }, limit);
    }
    // On return the clip plays with both audio tracks listed and the window settled. A failed
    // ASSERT in here leaves this helper alone, not the test that called it.
    void playMovie()
    {
        play(server.url(QStringLiteral("/movie/user/pass/5.mkv")));
        ASSERT_TRUE(reaches(PlayerPhase::playing));
        ASSERT_TRUE(spinUntil([&] { return controller->tracks().audio.size() == 2; }, 5s));
        ASSERT_TRUE(window->settle());
    }

    QQuickItem* item(const QString& key) const { return itemNamed(window->window()->contentItem(), key); }
    // Visibility alone is not enough, since a faded-out bar can still be visible to Qt Quick. The
    // walk up the parents catches that: a button at opacity 1 inside a bar at 0 is not shown,
    // while the same button in a bar at 0.5 is.
    bool shows(const QString& key) const
    {
        QQuickItem* found = item(key);
        if (!found || !found->isVisible()) return false;
        for (QQuickItem* at = found; at; at = at->parentItem())
            if (at->opacity() == 0) return false;
        return true;
    }
    // Key events are sent to the window and Qt Quick passes them to the item with active focus, so
    // a test calls this before its first key().
    void focusView() const
    {
        item(QStringLiteral("player-focus"))->forceActiveFocus();
        ASSERT_TRUE(window->settle());
    }
    // Settling after the click lets a test read what the controller changes directly, such as the
    // volume, on the next line. What has to go through the engine still needs spinUntil.
    void key(int key, Qt::KeyboardModifiers modifiers = {}) const
    {
        QTest::keyClick(window->window(), Qt::Key(key), modifiers);
        FakePlayerClock::settle();
    }
    QString notice() const { return viewState->notice(); }
    // The centre of the picture is not black.
    static bool drawsSomething(const QImage& image)
    {
        // Eleven points on a diagonal through the centre are tried, and one that is not black is
        // enough. In a 960 by 540 grab they run from (440, 230) to (520, 310).
        const QPoint centre(image.width() / 2, image.height() / 2);
        for (int d = -40; d <= 40; d += 8)
            if (!near(image.pixelColor(centre + QPoint(d, d)), Qt::black)) return true;
        return false;
    }

    // Expected texts come from the English localizations rather than from literals, so a reworded
    // string does not break the tests.
    static const AppLocalizations& english()
    {
        return lookupAppLocalizations(AppLocale{QStringLiteral("en"), {}, {}});
    }

    std::shared_ptr<FakePlayerClock> clock = std::make_shared<FakePlayerClock>();
    PlayerPreferences preferences;
    std::unique_ptr<AppL10nContext> l10n;
    QStringList upNextUrls;
    std::unique_ptr<PlayerViewHost> host;
    std::unique_ptr<QmlWindow> window;
    QQuickItem* view = nullptr;
    PlayerViewState* viewState = nullptr;
};

// The keys build on one another: the second key of a pair undoes the first, so pause, volume and
// mute are back where they started before the next group. A key added in between has to restore
// what it changes.
TEST_F(PlayerViewPlaybackTest, KeysReachTheControllerWithTheirNotices)
{
    playMovie();
    focusView();
    EXPECT_TRUE(drawsSomething(grab(*window, QStringLiteral("view-preview"))));

    key(Qt::Key_Space);
    EXPECT_TRUE(spinUntil([&] { return !controller->playing(); }, 5s)) << "Space pauses";
    key(Qt::Key_K);
    EXPECT_TRUE(spinUntil([&] { return controller->playing(); }, 5s)) << "K plays";

    // The clip is 5 s: +10 s goes to its end, -10 s back to its start.
    key(Qt::Key_Right);
    // The target lies past the end of the clip, so playback may finish before the position is
    // read. Either sign of having got there counts.
    EXPECT_TRUE(spinUntil([&] { return controller->positionMs() >= 4000 || controller->ended(); }, 5s));
    key(Qt::Key_Left);
    // The limit is 2000 rather than 0 because the clip may already have played on from its start
    // when the position is read.
    EXPECT_TRUE(spinUntil([&] { return controller->positionMs() < 2000; }, 5s));

    key(Qt::Key_Down);
    // One press is a step of 0.05, from 1.0 to 0.95, and the Up below brings it back. The volume
    // is read without a wait, unlike the playing state.
    EXPECT_DOUBLE_EQ(controller->volume(), 0.95);
    key(Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(controller->volume(), 1.0);
    key(Qt::Key_M);
    EXPECT_TRUE(controller->muted());
    key(Qt::Key_M, Qt::ControlModifier); // modifiers are not looked at
    EXPECT_FALSE(controller->muted());

    // A five times: every fit once, back to the first, a notice each time.
    const VideoFit first = controller->fit();
    for (int i = 0; i < 5; ++i) {
        key(Qt::Key_A);
        // The expected text is built from the fit after the press, so the notice has to name the
        // new fit and not the one just left.
        EXPECT_EQ(notice(), english().playerNoticeFit(VideoFitLabels::label(controller->fit(), english())));
        if (i == 0) { EXPECT_TRUE(shows(QStringLiteral("player-notice"))); }
    }
    EXPECT_EQ(controller->fit(), first);
    // The fake clock stood still during the five presses, so this is 1700 ms after the last notice
    // too, just past its 1600.
    clock->advance(1700ms);
    EXPECT_TRUE(notice().isEmpty()) << "a notice lasts 1600 ms";

    key(Qt::Key_B);
    // The notice text is built with an empty track name and cut to its first three characters.
    // That recognises an audio notice without knowing which track came next.
    EXPECT_TRUE(
        spinUntil([&] { return notice().startsWith(english().playerNoticeAudio(QString()).left(3)); }, 5s))
        << notice().toStdString();
    key(Qt::Key_V);
    EXPECT_TRUE(spinUntil([&] { return controller->tracks().selectedSubtitle.has_value(); }, 5s));
    EXPECT_FALSE(notice().isEmpty());

    key(Qt::Key_I);
    // The state flips at once, but the panel is made and removed by the scene, hence the waits on
    // what is shown.
    EXPECT_TRUE(viewState->statsVisible());
    EXPECT_TRUE(spinUntil([&] { return shows(QStringLiteral("playback-stats")); }, 5s));
    grab(*window, QStringLiteral("view-stats"));
    key(Qt::Key_I);
    EXPECT_TRUE(spinUntil([&] { return !shows(QStringLiteral("playback-stats")); }, 5s));

    // Escape is not the preview's.
    key(Qt::Key_Escape);
    // A depth of 1 means that the view is still the one page on the stack.
    EXPECT_EQ(item(QStringLiteral("navigator"))->property("depth").toInt(), 1);
}

// The bar sleeps 3 s after the last wake, so the tests advance 3100 ms to pass that limit and 7 s
// to pass it twice over.
TEST_F(PlayerViewPlaybackTest, ControlsFallAsleepOnlyWhilePlaying)
{
    playMovie();
    EXPECT_TRUE(viewState->awake());
    EXPECT_TRUE(shows(QStringLiteral("player-controls")));
    clock->advance(3100ms);
    EXPECT_FALSE(viewState->awake());
    // The awake flag drops with the fake clock, while the bar leaves the screen in real time. The
    // first can be checked directly, the second needs a wait.
    EXPECT_TRUE(spinUntil([&] { return !shows(QStringLiteral("player-controls")); }, 2s));
    grab(*window, QStringLiteral("view-asleep"));

    // Paused: up again, and they stay.
    focusView();
    key(Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return !controller->playing(); }, 5s));
    EXPECT_TRUE(viewState->awake());
    clock->advance(7s);
    EXPECT_TRUE(viewState->awake());
    // The key that resumes playback also wakes the bar, so the 3 s count from here and not from
    // the pause.
    key(Qt::Key_Space);
    ASSERT_TRUE(spinUntil([&] { return controller->playing(); }, 5s));
    clock->advance(3100ms);
    EXPECT_FALSE(viewState->awake()) << "3 s after the last wake";
}

// A pointer resting on a control keeps the bar up (its tooltip would otherwise outlive it and the
// next click land on the picture); a click on the picture while the bar is down only brings it back.
TEST_F(PlayerViewPlaybackTest, ControlsStayUnderThePointerAndAClickWhileHiddenOnlyWakesThem)
{
    playMovie();
    QQuickItem* playPause = item(QStringLiteral("player-play-pause"));
    ASSERT_NE(playPause, nullptr);
    // The event takes window coordinates, so the middle of the button is mapped from its own
    // coordinates to the scene's.
    const QPoint onButton = playPause->mapToScene(QPointF(playPause->width() / 2, playPause->height() / 2)).toPoint();
    QTest::mouseMove(window->window(), onButton);
    // The hold has to be in place before time moves on. Otherwise the 7 s could put the bar to
    // sleep before the view knows about the pointer.
    ASSERT_TRUE(spinUntil([&] { return viewState->held(); }, 5s));
    clock->advance(7s);
    EXPECT_TRUE(viewState->awake()) << "the pointer rests on the play button";
    ASSERT_TRUE(window->settle());
    grab(*window, QStringLiteral("view-held-by-pointer"));
    window->click(playPause);
    ASSERT_TRUE(spinUntil([&] { return !controller->playing(); }, 5s)) << "the button took the click";
    // The second click resumes playback, which the next part needs: a paused player would keep the
    // bar up.
    window->click(playPause);
    ASSERT_TRUE(spinUntil([&] { return controller->playing(); }, 5s));

    // Off the bar: down 3 s later.
    QTest::mouseMove(window->window(), QPoint(480, 200));
    ASSERT_TRUE(spinUntil([&] { return !viewState->held(); }, 5s));
    clock->advance(3100ms);
    EXPECT_FALSE(viewState->awake());
    // The click below must meet a bar that is really gone, so the wait is for the screen and not
    // just for the flag.
    ASSERT_TRUE(spinUntil([&] { return !shows(QStringLiteral("player-controls")); }, 2s));

    // A click where the pointer rested brings the bar back and leaves playback alone.
    QTest::mouseClick(window->window(), Qt::LeftButton, {}, QPoint(480, 200));
    EXPECT_TRUE(viewState->awake());
    // Past the double-click wait, after which a tap would have paused.
    const auto tapWait = std::chrono::milliseconds(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 300);
    // Here the wait is meant to run out. A tap is held back until a double click is ruled out, in
    // real time: with an interval of 400 ms the check watches for 700 ms.
    EXPECT_FALSE(spinUntil([&] { return !controller->playing(); }, tapWait));
    EXPECT_TRUE(controller->playing()) << "not taken as a tap on the picture";
    // With the bar up, a tap pauses as before.
    QTest::mouseClick(window->window(), Qt::LeftButton, {}, QPoint(480, 200));
    // The clock has not moved since the click that woke the bar, so the bar is still up and this
    // click counts as a tap.
    EXPECT_TRUE(spinUntil([&] { return !controller->playing(); }, 5s));

    // For a person to look at: held by the pointer, wide, narrow and in Arabic.
    const struct {
        const char* name;
        QSize size;
        const char* language;
    } shots[] = {{"view-held-wide", {1280, 720}, "en"},
                 {"view-held-narrow", {480, 800}, "en"},
                 {"view-held-arabic", {1280, 720}, "ar"}};
    for (const auto& shot : shots) {
        SCOPED_TRACE(shot.name);
        l10n->setFixedLocale(AppLocale{QString::fromLatin1(shot.language), {}, {}});
        window->window()->resize(shot.size);
        // The pointer is parked in a corner first, so that reaching the button is a fresh move
        // onto it in the new layout.
        QTest::mouseMove(window->window(), QPoint(4, 4));
        ASSERT_TRUE(window->settle());
        // The place is worked out anew for each shot, after settling, because the size and the
        // reading direction can both move the button.
        const QPoint centre =
            playPause->mapToScene(QPointF(playPause->width() / 2, playPause->height() / 2)).toPoint();
        QTest::mouseMove(window->window(), centre);
        ASSERT_TRUE(spinUntil([&] { return viewState->held(); }, 5s));
        clock->advance(7s);
        EXPECT_TRUE(viewState->awake());
        ASSERT_TRUE(window->settle());
        grab(*window, QString::fromLatin1(shot.name));
    }
}

// The port that gives no answer holds the player in its opening phase for as long as the checks
// need. The 404 then replaces that attempt with a failed one in the same window, so the exit
// button is checked in both states.
TEST_F(PlayerViewPlaybackTest, WhileOpeningAndInErrorOnlyTheExitButtonShows)
{
    window->window()->setProperty("fullscreen", true);
    UnansweredPort silent;
    play(silent.url(QStringLiteral("/live/user/pass/1.ts")), QStringLiteral("Canal"));
    ASSERT_TRUE(reaches(PlayerPhase::opening, 5s));
    ASSERT_TRUE(window->settle());
    EXPECT_TRUE(shows(QStringLiteral("fullscreen-exit-while-waiting")));
    EXPECT_FALSE(shows(QStringLiteral("player-controls")));
    // The phase right after the click shows that a tap on the surface neither pauses nor restarts
    // an opening.
    window->click(item(QStringLiteral("player-surface")));
    EXPECT_EQ(controller->phase(), PlayerPhase::opening) << "taps do nothing";
    grab(*window, QStringLiteral("view-route-opening"));

    play(server.url(QStringLiteral("/live/user/pass/404.ts")), QStringLiteral("Canal"));
    ASSERT_TRUE(reaches(PlayerPhase::error));
    ASSERT_TRUE(window->settle());
    EXPECT_TRUE(shows(QStringLiteral("fullscreen-exit-while-waiting")));
    EXPECT_TRUE(shows(QStringLiteral("error-unavailable")));
    EXPECT_FALSE(shows(QStringLiteral("player-controls")));
}

// The movie is playing before the flag is set, a state in which the bar would normally show. Its
// absence therefore comes from being detached.
TEST_F(PlayerViewPlaybackTest, ADetachedPreviewShowsOnlyTheSurface)
{
    playMovie();
    window->window()->setProperty("detached", true);
    ASSERT_TRUE(window->settle());
    EXPECT_TRUE(shows(QStringLiteral("detached-message")));
    EXPECT_FALSE(shows(QStringLiteral("player-controls")));
    focusView();
    // The view can still take focus when detached, so the key does arrive. What is checked is that
    // no statistics panel appears for it.
    key(Qt::Key_I);
    ASSERT_TRUE(window->settle());
    EXPECT_FALSE(shows(QStringLiteral("playback-stats")));
    EXPECT_FALSE(shows(QStringLiteral("fullscreen-exit-while-waiting")));
}

// The clip plays to its end in real time, since the fake clock drives the controller's timers and
// not the engine.
TEST_F(PlayerViewPlaybackTest, AfterTheEndTheOverlayShowsAndUpNextIsAskedOncePerEntry)
{
    // In the fullscreen route.
    window->window()->setProperty("fullscreen", true);
    play(server.url(QStringLiteral("/quadrants.mp4")));
    ASSERT_TRUE(reaches(PlayerPhase::playing));
    ASSERT_TRUE(spinUntil([&] { return controller->ended(); }, 30s));
    ASSERT_TRUE(window->settle());
    const QString url = server.url(QStringLiteral("/quadrants.mp4")).toString();
    // The slot's key carries the URL of the entry that ended, not that of the suggestion.
    const QString key = QStringLiteral("upnext-") + url;
    EXPECT_TRUE(spinUntil([&] { return shows(key); }, 5s))
        << "suggestions only, after the end; ended " << controller->ended() << ", phase "
        << controller->phaseName().toStdString() << ", shown " << view->property("overlayShown").toBool();
    grab(*window, QStringLiteral("view-upnext"));
    // Rebuilds do not ask again.
    viewState->wake();
    viewState->showNotice(QStringLiteral("x"));
    ASSERT_TRUE(window->settle());
    // The list keeps duplicates, so a second question about the same entry would make it two long
    // and fail here.
    EXPECT_EQ(upNextUrls, QStringList{url});
}

// Four rounds run on one navigator, each starting from depth 1: a plain open and close, preparing
// the page, closing under a dialog, and leaving an enhanced page by Escape.
TEST_F(PlayerViewPlaybackTest, TheRouteOpensAndClosesWithoutTransitionAndAnswersFalse)
{
    playMovie();
    QQuickItem* navigator = item(QStringLiteral("navigator"));
    PlayerRoute* route = PlayerRoute::instance();
    ASSERT_EQ(route->navigator(), navigator);

    std::optional<bool> answer;
    // Opens the route and checks it straight after the call, with no event loop in between: the
    // page must already be on top at depth 2. The task's result lands in "answer" later, when the
    // page is gone.
    auto open = [&](bool enhanced) {
        answer.reset();
        QVariantMap inputs{{"player", QVariant::fromValue<QObject*>(controller.get())},
                           {"item", window->window()->property("entry")},
                           {"enhanced", enhanced}};
        QCoro::Task<bool> opening = route->openPlayerFullscreen(inputs);
        QCoro::connect(std::move(opening), window->window(), [&answer](bool parked) { answer = parked; });
        EXPECT_EQ(navigator->property("depth").toInt(), 2);
        EXPECT_FALSE(navigator->property("busy").toBool()) << "no transition";
        EXPECT_EQ(qvariant_cast<QObject*>(navigator->property("currentItem"))->objectName(),
                  QStringLiteral("player-fullscreen"));
    };

    open(false);
    ASSERT_TRUE(window->settle());
    auto* opened = qobject_cast<QQuickItem*>(qvariant_cast<QObject*>(navigator->property("currentItem")));
    // The search starts at the opened page and not at the window, because the preview below it is
    // a PlayerView too and could hold an item with the same key.
    QQuickItem* topBar = itemNamed(opened, QStringLiteral("player-top-bar"));
    ASSERT_NE(topBar, nullptr);
    EXPECT_TRUE(topBar->isVisible());
    // The page's view takes the picture over from the preview below it.
    EXPECT_TRUE(drawsSomething(grabUntil(*window, QStringLiteral("view-route"), drawsSomething)));
    route->closePlayerFullscreen();
    EXPECT_EQ(navigator->property("depth").toInt(), 1);
    EXPECT_FALSE(navigator->property("busy").toBool());
    // And the preview takes it back.
    EXPECT_TRUE(drawsSomething(grabUntil(*window, QStringLiteral("view-route-closed"), drawsSomething)));
    ASSERT_TRUE(spinUntil(
        [&] {
            // Qt's processEvents() does not deliver deferred deletes, so the condition sends them
            // itself. The closed page can then really go away and the answer arrive.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return answer.has_value();
        },
        5s));
    EXPECT_FALSE(*answer);

    // The page compiled ahead serves the opens that follow.
    route->preparePage();
    ASSERT_TRUE(spinUntil([&] { return route->pagePrepared(); }, 10s));

    // Under a dialog, closing leaves both.
    open(false);
    QMetaObject::invokeMethod(window->window(), "pushDialog");
    // The three are the preview, the fullscreen page and the dialog. With the dialog on top, the
    // close that follows must not pop anything.
    ASSERT_EQ(navigator->property("depth").toInt(), 3);
    route->closePlayerFullscreen();
    EXPECT_EQ(navigator->property("depth").toInt(), 3);
    QJSValue nav = qjsEngine(navigator)->toScriptValue(static_cast<QObject*>(navigator));
    // In StackView, pop with null goes down to the first item, so the dialog and the page leave
    // together. The close after it finds no page on top and must leave the depth at 1.
    nav.property("pop").callWithInstance(nav, {QJSValue(QJSValue::NullValue), QJSValue(0)});
    route->closePlayerFullscreen();
    EXPECT_EQ(navigator->property("depth").toInt(), 1);

    // Opened from the gallery: Escape leaves native full screen first, then the route.
    open(true);
    ASSERT_TRUE(window->settle());
    auto* page = qvariant_cast<QObject*>(navigator->property("currentItem"));
    auto* pageState = page->findChild<PlayerViewState*>();
    ASSERT_NE(pageState, nullptr);
    EXPECT_TRUE(pageState->heartbeat());
    EXPECT_TRUE(pageState->windowFullscreen());
    // Focus moves to the page some time after the push, and the Escape below goes to whichever
    // item has it.
    ASSERT_TRUE(
        spinUntil([&] { return window->focused() && window->focused()->objectName() == "player-focus"; }, 2s))
        << (window->focused() ? window->focused()->objectName().toStdString() : "none");
    // The preview has an item of the same name, so the name alone does not prove enough. This
    // makes sure that the page's own item has the focus.
    EXPECT_TRUE(itemNamed(qobject_cast<QQuickItem*>(page), QStringLiteral("player-focus"))->hasActiveFocus());
    // The first Escape clears the full screen flag and keeps the page at depth 2. The second one
    // finds the flag cleared and closes the route.
    key(Qt::Key_Escape);
    EXPECT_FALSE(pageState->windowFullscreen());
    EXPECT_EQ(navigator->property("depth").toInt(), 2);
    key(Qt::Key_Escape);
    EXPECT_EQ(navigator->property("depth").toInt(), 1);
}
