/*
 * Checks what a HomeController keeps, drops, records and announces when something around it
 * changes, such as the playlist, the language, the detached windows or the lock. Tests bring the
 * home up with startLoaded() or startHome(), change one input, and call turn() so that the queued
 * rebuild runs before they assert. A higher rebuildCount() shows that the home was built again,
 * and a different index() pointer that the index is a new object. Results from worker threads can
 * arrive turns later, so tests that count rebuilds first drain the thread pool or wait with
 * spinUntil().
 */
#include <QQmlContext>
#include <QQuickItem>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/update/update_controller.h"
#include "app/habits/viewing_habits_controller.h"
#include "app/l10n/app_l10n_context.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/player/pop_out_launcher.h"
#include "app/screens/home/home_controller.h"
#include "app/screens/home/home_notices.h"
#include "bench/support/m3u_playlist_generator.h"
#include "core/epg/epg_guide.h"
#include "core/models/library_keys.h"
#include "core/sources/m3u_url_source.h"
#include "tests/app/screens/home/home_fixture.h"
#include "tests/support/qml_window.h"

using namespace std::chrono_literals;

TEST_F(HomeControllerTest, ASameSourceReloadKeepsViewSelectionAndPlayback)
{
    HomeController& h = startLoaded();
    ASSERT_TRUE(h.hasIndex());
    const qsizetype news = h.viewIds().indexOf(QStringLiteral("group|News"));
    // indexOf gives -1 for a missing view, and 0 is where a lost view falls back to. Only an index
    // above 0 lets the later check tell a kept view from a reset one.
    ASSERT_GT(news, 0);
    h.chooseView(int(news));
    const ChannelPtr before = selectAndPlay(QStringLiteral("Channel 2"));
    // Taken before the reload, so that the comparison below proves a new index was built and the
    // view and selection were carried over to it.
    const auto oldIndex = h.index();

    runTask(controller->reload());
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    turn();
    EXPECT_NE(h.index(), oldIndex);
    EXPECT_EQ(h.viewIndex(), news);
    EXPECT_EQ(h.viewId(), QStringLiteral("group|News"));
    ASSERT_TRUE(h.selected());
    // The same entry of the new list, so highlights follow it.
    EXPECT_NE(h.selected(), before);
    // The reload creates new channel objects, so the pointers differ and contentKey is what ties
    // the old entry to the new one.
    EXPECT_EQ(contentKey(*h.selected()), contentKey(*before));
    EXPECT_EQ(h.player().phase(), PlayerPhase::playing);
    // No engine was disposed, so playback ran on through the reload instead of being stopped and
    // started again.
    EXPECT_EQ(engineLog->disposed, 0);
}

TEST_F(HomeControllerTest, ASourceSwitchClearsTheSelectionAndStopsAfterTheFrame)
{
    HomeController& h = startLoaded();
    h.chooseView(1);
    selectAndPlay(QStringLiteral("Channel 1"));
    // The player's phase when the rebuild that drops the selection ends.
    std::optional<PlayerPhase> phaseAtBuild;
    // Notes the phase at the first change that comes without a selection, and at no later one. The
    // player must still be playing then, because the stop follows the rebuild instead of being
    // part of it.
    QObject::connect(&h, &HomeController::changed, [&] {
        if (!h.selected() && !phaseAtBuild) phaseAtBuild = h.player().phase();
    });

    // The other list holds the same entries: the selection goes all the same.
    runTask(controller->selectSource(QStringLiteral("b")));
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    turn();
    EXPECT_FALSE(h.selected());
    // Without a value the handler never saw the selection go, and the dereference below would be
    // undefined.
    ASSERT_TRUE(phaseAtBuild);
    EXPECT_EQ(*phaseAtBuild, PlayerPhase::playing);
    EXPECT_EQ(h.player().phase(), PlayerPhase::idle);
    EXPECT_EQ(h.viewIndex(), 0);
    // The first view by default has no id, while a view picked with chooseView leaves its id here.
    EXPECT_FALSE(h.viewId());
    EXPECT_EQ(h.indexSourceId(), QStringLiteral("b"));
}

TEST_F(HomeControllerTest, ALanguageChangeGivesANewIndexAndKeepsViewAndSelection)
{
    HomeController& h = startLoaded();
    h.chooseView(2);
    const ChannelPtr selected = selectAndPlay(QStringLiteral("Channel 3"));
    const auto english = h.index();
    EXPECT_EQ(english->live().first().label, "All channels");

    // The home's l10n service reads this pointer on each call, so swapping it is enough to change
    // the texts. Nothing watches the pointer, so languageChanged() has to follow.
    texts = &lookupAppLocalizations(AppLocale::fromTag(u"es"));
    h.languageChanged();
    turn();
    EXPECT_NE(h.index(), english);
    EXPECT_EQ(h.index()->labels().localeName, "es");
    EXPECT_EQ(h.viewIndex(), 2);
    EXPECT_EQ(h.viewId(), h.viewIds().at(2));
    // The playlist is the same, only its labels are new, so this is the very same channel object.
    // After a reload only the content key would match.
    EXPECT_EQ(h.selected(), selected);
    EXPECT_EQ(h.player().phase(), PlayerPhase::playing);
}

TEST_F(HomeControllerTest, AMissingViewOrAnotherTabStartsAtTheFirstView)
{
    QByteArray other = channelList(5);
    // QByteArray::replace changes every occurrence, so no channel is left to keep the News view
    // alive.
    other.replace("group-title=\"News\"", "group-title=\"Sport\"");
    HomeController& h = startLoaded(channelList(5), other);
    const qsizetype news = h.viewIds().indexOf(QStringLiteral("group|News"));
    h.chooseView(int(news));

    // The same source now without that group.
    server.route("/a.m3u", HttpResponse::text(other));
    runTask(controller->reload());
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    turn();
    EXPECT_TRUE(h.viewIds().contains(QStringLiteral("group|Sport")));
    EXPECT_EQ(h.viewIndex(), 0);

    // Moves away from view 0 first, otherwise the reset made by the tab change could not be seen.
    h.chooseView(2);
    h.setTab(HomeController::Tab::movies);
    turn();
    EXPECT_EQ(h.tab(), HomeController::Tab::movies);
    EXPECT_EQ(h.viewIndex(), 0);
    EXPECT_FALSE(h.viewId());
}

TEST_F(HomeControllerTest, SixNotificationsInOneTurnRebuildOnce)
{
    HomeController& h = startLoaded();
    // What the first build started on workers lands first, so that only the six notices count.
    for (int seen = -1; seen != h.rebuildCount();) {
        // One pass is not enough, as a worker's result can cause a rebuild that starts more work.
        // If the count goes from 1 to 2 during a pass, another pass runs with seen at 2, and the
        // loop ends once a pass leaves the count alone. Starting at -1 forces at least one pass.
        seen = h.rebuildCount();
        QThreadPool::globalInstance()->waitForDone();
        turn();
    }
    const int before = h.rebuildCount();
    emit controller->playlistChanged();
    emit controller->organizer().changed();
    emit controller->habits().changed();
    launcher.set({QStringLiteral("http://elsewhere/1.ts")});
    emit library.changed();
    emit parental.changed();
    // The notices only queue a rebuild. The count must not move until the event loop turns, and
    // then by 1, not by 6.
    EXPECT_EQ(h.rebuildCount(), before);
    turn();
    EXPECT_EQ(h.rebuildCount(), before + 1);
}

TEST_F(HomeControllerTest, TheMinuteTickAloneRebuildsNothingWhileThePlaylistGuideAndFavoritesDo)
{
    server.route("/a.m3u", HttpResponse::text(channelList(5)));
    // startLoaded() has no parameter for a guide address, so this test goes through the same steps
    // with a source that has one.
    const auto guided = std::make_shared<M3uUrlSource>(QStringLiteral("a"), QStringLiteral("Lista a"),
                                                       server.url("/a.m3u").toString(),
                                                       server.url("/guide.xml").toString());
    storeSources({guided}, QStringLiteral("a"));
    make();
    runTask(controller->init());
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    HomeController& h = startHome();
    // Runs until a pass adds no rebuild and returns the count, which serves as the baseline for
    // the next step. Without it, late worker results could pass for rebuilds caused by the tick.
    const auto settle = [&] {
        for (int seen = -1; seen != h.rebuildCount();) {
            seen = h.rebuildCount();
            QThreadPool::globalInstance()->waitForDone();
            turn();
        }
        return h.rebuildCount();
    };
    // Found by object name, so renaming the timer in the controller makes the next assertion fail.
    auto* tick = controller->findChild<QTimer*>(QStringLiteral("app-controller-tick"));
    ASSERT_TRUE(tick);
    const auto runTick = [&] {
        // QTimer::timeout is a private signal that other classes can't emit, so it is invoked by
        // name. This fires the tick without waiting for the timer.
        QMetaObject::invokeMethod(tick, "timeout");
        turn();
    };

    // The time alone: the banners read it again, the body is not rebuilt.
    int built = settle();
    QSignalSpy banners(&h.notices(), &HomeNotices::changed);
    runTick();
    runTick();
    EXPECT_EQ(h.rebuildCount(), built);
    // One change per tick: the notices were refreshed both times although the body was left alone.
    EXPECT_EQ(banners.count(), 2);

    // Another guide.
    const QDateTime now = controller->now();
    // Runs from the controller's present time to an hour later, so it is on air now. Its key "ch1"
    // is also the id of the channel in the guide below.
    EpgProgrammeLists programmes{{"ch1",
                                  {Programme{EpgTime::fromDateTime(now), EpgTime::fromDateTime(now.addSecs(3600)),
                                             "News", std::nullopt, std::nullopt, std::nullopt}}}};
    epgLoader->answer(std::make_shared<const EpgGuide>(
        QList<EpgChannel>{EpgChannel{"ch1", {"ch1"}, std::nullopt}}, programmes));
    runTask(controller->reloadEpg());
    ASSERT_TRUE(controller->guide());
    turn();
    // Only a rise is asked for, not exactly one, since worker results may add rebuilds of their
    // own.
    EXPECT_GT(h.rebuildCount(), built);
    built = settle();
    runTick();
    EXPECT_EQ(h.rebuildCount(), built);

    // A favorite.
    runTask(library.toggleFavorite("a", contentKey(*controller->playlist()->channels().first())));
    turn();
    EXPECT_GT(h.rebuildCount(), built);
    built = settle();

    // The playlist loaded again.
    runTask(controller->reload());
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    turn();
    EXPECT_GT(h.rebuildCount(), built);
    built = settle();
    runTick();
    EXPECT_EQ(h.rebuildCount(), built);
}

TEST_F(HomeControllerTest, ProgressIsRecordedForMoviesWithALengthOnlyAndOncePerEnd)
{
    HomeController& h = startLoaded();
    // A live channel: never.
    play(homeTestEntry(homeTestLiveUrl), 0ms, homeTestPlaying(30s, 0ms));
    // Ten seconds are enough for a record once the movie's length is known, as the step below
    // shows. An empty call list therefore means that these two entries were left out, not that the
    // time was too short.
    playerClock->advance(10s);
    // A movie whose length is still unknown: nothing either.
    play(homeTestEntry(homeTestMovieUrl), 0ms, homeTestPlaying(30s, 0ms));
    playerClock->advance(10s);
    EXPECT_TRUE(library.progressCalls.isEmpty());

    // Now the length is known, so the next 10 s give one ordinary, unforced record at 40 s.
    engines.last()->report(homeTestPlaying(40s, 100min));
    playerClock->advance(10s);
    ASSERT_EQ(library.progressCalls.size(), 1);
    EXPECT_EQ(library.progressCalls[0].sourceId, "a");
    EXPECT_EQ(library.progressCalls[0].key, contentKey(*homeTestEntry(homeTestMovieUrl)));
    EXPECT_EQ(library.progressCalls[0].position, 40s);
    EXPECT_FALSE(library.progressCalls[0].force);

    // The end (at the movie's length: an end well before it is a lost stream) is recorded at
    // once, forced, and only once while the flag stays up.
    engines.last()->report(homeTestPlaying(100min, 100min));
    engines.last()->report(EngineStatus::ended);
    turn();
    emit h.player().changed();
    emit h.player().changed();
    // One record came from the timer and one from the end. The two extra changed signals, sent
    // with the ended status still up, added none.
    ASSERT_EQ(library.progressCalls.size(), 2);
    EXPECT_TRUE(library.progressCalls[1].ended);
    EXPECT_TRUE(library.progressCalls[1].force);
    EXPECT_TRUE(library.progressOf("a", library.progressCalls[1].key)->completed);

    // Disposal records once more, forced, and flushes.
    h.dispose();
    EXPECT_EQ(library.progressCalls.size(), 3);
    EXPECT_EQ(library.flushes, 1);
    // A timer still pending would fire into a home that has been disposed of.
    EXPECT_EQ(playerClock->pendingTimers(), 0);
}

// A seek the engine fails leaves it showing the whole length for a moment: the movie still stands
// where it was sent, and that is what is kept, never a finished movie.
TEST_F(HomeControllerTest, ProgressIsWhereTheMovieStandsNotWhereAFailedSeekLeftTheEngine)
{
    startLoaded();
    play(homeTestEntry(homeTestMovieUrl), 0ms, homeTestPlaying(40s, 100min));
    // The task is stored instead of run to its end, so that the test can report engine states
    // while the seek may still be under way.
    tasks.push_back(home->player().seekTo(30min));
    turn();
    engines.last()->report(homeTestPlaying(100min, 100min));
    playerClock->advance(10s);
    ASSERT_FALSE(library.progressCalls.isEmpty());
    // Playback began at 40 s, the seek went to 30 min and the engine claims 100 min out of 100
    // min. Taking the engine's word would mark the movie as completed.
    EXPECT_EQ(library.progressCalls.last().position, 30min);
    EXPECT_FALSE(library.progressCalls.last().ended);
    EXPECT_FALSE(library.progressOf("a", library.progressCalls.last().key)->completed);
}

TEST_F(HomeControllerTest, AClosedPopOutResumesTheSelectedEntryUnlessTheLockHidesIt)
{
    HomeController& h = startLoaded();
    const ChannelPtr movie = homeTestEntry(homeTestMovieUrl);
    runTask(library.recordProgress("a", contentKey(*movie), 100min, false, false, 10min));
    // Selected but not played, so the first engine request in the log can only come from the
    // window closing.
    h.setSelected(movie);
    launcher.set({homeTestMovieUrl, homeTestLiveUrl});
    turn();
    EXPECT_TRUE(h.isDetached(movie.get()));

    // Another entry's window closes: nothing.
    launcher.set({homeTestMovieUrl});
    turn();
    EXPECT_TRUE(engineLog->requests.isEmpty());

    // The selected one's: it plays here again, 3 s before where it stopped.
    launcher.set({});
    turn();
    ASSERT_EQ(engineLog->requests.size(), 1);
    EXPECT_EQ(engineLog->requests[0].url, homeTestMovieUrl);
    // The stored progress is 10 min, so playback starts at 9 min 57 s, which is 597000 ms.
    EXPECT_EQ(engineLog->requests[0].startAt, std::chrono::milliseconds(10min - 3s));

    // Under the lock an adult entry stays stopped.
    ChannelFields adultFields;
    adultFields.name = "Late";
    adultFields.url = QStringLiteral("http://panel.test:8080/movie/user/pass/11.mkv");
    adultFields.group = QStringLiteral("XXX");
    const ChannelPtr adult = Channel::create(adultFields);
    parental.setLocked(true);
    h.setSelected(adult);
    // The window opens and closes before the loop turns. The count stays at 1, the movie's own
    // request, so nothing was started for this entry.
    launcher.set({adultFields.url});
    launcher.set({});
    turn();
    EXPECT_EQ(engineLog->requests.size(), 1);
}

TEST_F(HomeControllerTest, TheLockButtonLocksAtOnceAndUnlocksThroughThePin)
{
    HomeController& h = startLoaded();
    // Starts unlocked with a PIN set. The first toggle locks without any dialog, and only the
    // second, which would unlock, asks for the PIN.
    parental.setLocked(false);
    parental.pin = true;
    runTask(h.toggleParentalLock());
    EXPECT_TRUE(parental.locked());
    EXPECT_TRUE(dialogs.pinMessages.isEmpty());
    runTask(h.toggleParentalLock());
    EXPECT_EQ(dialogs.pinMessages, QStringList{texts->parentalPinForAdultContent()});
    // No download controller: no dialog.
    runTask(h.openDownloads());
    EXPECT_EQ(dialogs.downloadsShown, 0);
}

TEST_F(HomeControllerTest, ABigPlaylistShowsItsFavoritesOnceFetchedAndIgnoresAReplacedIndex)
{
    // Enough entries for isBig() to hold, which is checked below. A big index finds its library
    // keys on a worker instead of during the build.
    const QByteArray list = generateM3uPlaylist(20001);
    server.route("/a.m3u", HttpResponse::text(list));
    storeSources({link("a", "/a.m3u")}, QStringLiteral("a"));
    make();
    runTask(controller->init());
    ASSERT_TRUE(spinUntil([&] { return controller->phase() == PlaylistPhase::loaded; }, 60s));
    const PlaylistPtr playlist = controller->playlist();
    const ChannelPtr favorite = playlist->channels().at(12345);
    const QString key = contentKey(*favorite);
    runTask(library.toggleFavorite("a", key));

    HomeController& h = startHome();
    ASSERT_TRUE(h.index()->isBig());
    // Taken before the worker's result is shown. The wait needs both conditions, as the key can be
    // resolved before the rebuild that shows it has run.
    const int built = h.rebuildCount();
    // Resolved on a worker, then one more rebuild shows it.
    ASSERT_TRUE(spinUntil([&] { return h.index()->channelOf(key) != nullptr && h.rebuildCount() > built; }, 30s));
    EXPECT_EQ(h.index()->channelOf(key)->url(), favorite->url());

    // An index that was replaced finishing its work changes nothing.
    const auto old = h.index();
    texts = &lookupAppLocalizations(AppLocale::fromTag(u"fr"));
    h.languageChanged();
    turn();
    ASSERT_NE(h.index(), old);
    turn();
    // A key the shown index fetches first, so that only the old index is left to finish.
    const QString another = contentKey(*playlist->channels().at(777));
    runTask(library.recordWatched("a", another));
    ASSERT_TRUE(spinUntil([&] { return h.index()->channelOf(another) != nullptr; }, 30s));
    turn();
    // Read only after the shown index has resolved the second key, so the rebuild for that key is
    // already counted.
    const int settledCount = h.rebuildCount();
    h.warmIndex(old);
    // Seeing the key in the old index proves that its work really finished. Without this wait, an
    // unchanged count could just mean that nothing had happened yet.
    ASSERT_TRUE(spinUntil([&] { return old->channelOf(another) != nullptr; }, 30s));
    turn();
    EXPECT_EQ(h.rebuildCount(), settledCount);
}

// A big list's series lookups are made on a worker after the home's first build. They change
// only the library's rows and what is said of a selected entry: with nothing in the library the
// home is not built again when they arrive, right after it first shows.
TEST_F(HomeControllerTest, ABigPlaylistWithAnEmptyLibraryIsNotRebuiltForItsSeriesLookups)
{
    server.route("/a.m3u", HttpResponse::text(generateM3uPlaylist(20001)));
    storeSources({link("a", "/a.m3u")}, QStringLiteral("a"));
    make();
    runTask(controller->init());
    ASSERT_TRUE(spinUntil([&] { return controller->phase() == PlaylistPhase::loaded; }, 60s));

    HomeController& h = startHome();
    ASSERT_TRUE(h.index()->isBig());
    const int built = h.rebuildCount();
    ASSERT_TRUE(spinUntil([&] { return !h.index()->showsByKey().isEmpty(); }, 30s));
    // Drains the workers and then turns twice, so that a rebuild queued by the lookups would have
    // run before the count is compared.
    QThreadPool::globalInstance()->waitForDone();
    turn();
    turn();
    EXPECT_EQ(h.rebuildCount(), built);
}

// Adds an update controller to both sets of services. Assign updates before startLoaded(), because
// services() hands over whatever the pointer holds at the time it is called.
class HomeUpdateTest : public HomeControllerTest {
protected:
    std::shared_ptr<UpdateController> updates;
    // Counts the calls of updateNow, so a test can tell installing at once from merely opening the
    // settings.
    int installs = 0;

    AppControllerServices services() override
    {
        AppControllerServices s = AppControllerTest::services();
        s.updates = updates;
        return s;
    }

    HomeServices homeServices() override
    {
        HomeServices s = HomeControllerTest::homeServices();
        s.updateNow = [this] { ++installs; };
        return s;
    }

    std::shared_ptr<UpdateController> makeUpdates()
    {
        UpdateSettings settings;
        settings.origin = server.url();
        settings.requestLimit = 2000ms;
        settings.cacheFolder = path("cache");
        settings.destinationFolder = path("downloads");
        // Runs as version 1.2.0, so the 9.x versions in the tests count as newer. It uses the
        // fixture's store, so a second instance finds what the first one saved, as after a
        // restart.
        return std::make_shared<UpdateController>(store, AppVersion{1, 2, 0, false}, settings);
    }
};

TEST_F(HomeUpdateTest, AVersionIsAnnouncedOnceAcrossARestart)
{
    // Stored before the update controller exists, so the version is known at the start without a
    // check.
    runTask(store->setString(QStringLiteral("update_latest"), QStringLiteral("9.0.0")));
    updates = makeUpdates();
    HomeController& h = startLoaded();
    // Known from the last run, no manifest read yet: the update is offered here.
    ASSERT_TRUE(h.snackVisible());
    EXPECT_EQ(h.snackText(), "A new version is available: 9.0.0.");
    EXPECT_EQ(h.snackActionText(), "Update now");
    EXPECT_TRUE(h.snackInstalls());
    // This stored value is what keeps the next start silent about the same version.
    EXPECT_EQ(store->getString("update_announced"), "9.0.0");
    // The settings' about section installs it: the action opens the settings there.
    h.triggerSnackAction();
    EXPECT_EQ(installs, 0);
    EXPECT_EQ(dialogs.settingsSections, QStringList{QStringLiteral("about")});

    // The next start, on the same store: nothing.
    home.reset();
    // The home goes first because its services hold a bare pointer to this controller.
    controller.reset();
    updates = makeUpdates();
    HomeController& again = startLoaded();
    turn();
    EXPECT_FALSE(again.snackVisible());
}

TEST_F(HomeUpdateTest, AManifestWithoutThisPlatformsReleaseOffersTheDownloadPage)
{
    updates = makeUpdates();
    HomeController& h = startLoaded();
    EXPECT_FALSE(h.snackVisible());
    // The manifest's one entry gives a version and nothing to fetch. 9.1.0 is above 1.2.0 and so
    // worth announcing, but it can't be installed from here, and the action becomes a download
    // instead.
    server.route("/latest.json",
                 HttpResponse::text(R"({"schema": 1, "platforms": {"linux": {"version": "9.1.0"}}})"));
    runTask(updates->checkNow());
    turn();
    ASSERT_TRUE(h.snackVisible());
    EXPECT_EQ(h.snackActionText(), "Download");
    EXPECT_FALSE(h.snackInstalls());
}

TEST_F(HomeUpdateTest, TheSnackBarShowsTheVersionAndGoesAfterTwelveSeconds)
{
    runTask(store->setString(QStringLiteral("update_latest"), QStringLiteral("9.0.0")));
    updates = makeUpdates();
    HomeController& h = startLoaded();
    // The snippet binds to testHome by name, so the callback sets it as a context property on the
    // view's engine, next to the texts.
    QmlWindow view(R"(
        Window {
            width: 800; height: 200
            HomeSnackBar { width: 600; home: testHome }
        })",
                   [&h](QQmlEngine& engine) {
                       new AppL10nContext(engine, &engine);
                       engine.rootContext()->setContextProperty(QStringLiteral("testHome"), &h);
                   });
    QQuickItem* bar = view.item("update-snack-bar");
    ASSERT_TRUE(bar);
    view.settle();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(view.item("update-snack-text")->property("text").toString(), "A new version is available: 9.0.0.");
    EXPECT_EQ(view.item("update-snack-action")->property("text").toString(), "Update now");

    // 11 s and then 1 s more make exactly 12 s. The clock is fake, so the time spent on loading
    // the window doesn't count.
    playerClock->advance(11s);
    EXPECT_TRUE(bar->isVisible());
    playerClock->advance(1s);
    EXPECT_FALSE(bar->isVisible());
}
