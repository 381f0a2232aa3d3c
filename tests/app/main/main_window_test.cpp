/*
 * Runs the whole program against temporary XDG folders and a loopback server, then looks at the
 * result from two sides: the items on screen, found by element key, and the services behind them.
 * Stored values, start options and environment are put in place before the start, because the
 * program reads them while it starts; server routes may change later, as the retry does. Once the
 * window is up, tests spin the event loop wherever a phase or a page follows at a later turn, and
 * check directly where the change must already be done. Scopes, image limits, layout direction and
 * locale are process-wide, so the fixture's TearDown puts them back, and it also fails a test that
 * printed QML warnings.
 */
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/downloads/download_controller.h"
#include "app/guide/guide_prefs.h"
#include "app/media_info/media_info_controller.h"
#include "app/organize/organizer_profile_cache.h"
#include "app/diagnostics/diagnostic_log.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/loading/xtream_categories_cache.h"
#include "app/main/home_fullscreen_route.h"
#include "app/player/pip/pip_coordinator.h"
#include "app/player/player_controller.h"
#include "app/player/player_preferences.h"
#include "app/screens/home/player_view_host.h"
#include "app/stores/save_tracking_store.h"
#include "app/widgets/player/player_route.h"
#include "core/epg/epg_cache.h"
#include "core/snapshots/playlist_snapshot_cache.h"
#include "main_window_fixture.h"

namespace {

// Expected texts come from the catalogue instead of literals, so rewording one does not break a
// test. Comparing with it relies on the program starting in English when no app_language is
// stored.
const AppLocalizations& english()
{
    return lookupAppLocalizations(AppLocale::fromTag(u"en"));
}

QStringList logLines(const AppServices& services, const QString& prefix)
{
    QFile file(QDir(services.dataDirectory).filePath(QStringLiteral("diagnostico.log")));
    QStringList found;
    if (!file.open(QIODevice::ReadOnly)) return found;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype at = line.indexOf(QLatin1Char(' '));
        // Without a space indexOf gives -1, which also skips the empty piece after the last
        // newline; a line that begins with a space gives 0 and is skipped too.
        if (at > 0 && line.mid(at + 1).startsWith(prefix)) found.append(line.mid(at + 1));
    }
    return found;
}

} // namespace

TEST_F(MainWindowWithListTest, AStoredPlaylistOpensFromItsSnapshotWithoutARequest)
{
    // No route is set on the server, so the 25 channels can only come from the snapshot file
    // written here.
    storeSourceWithSnapshot(25);
    ASSERT_TRUE(start());
    ASSERT_NE(find(QStringLiteral("home-screen")), nullptr);
    EXPECT_EQ(find(QStringLiteral("welcome-screen")), nullptr);
    ASSERT_NE(services().controller->selected(), nullptr);
    EXPECT_EQ(services().controller->selected()->name(), QStringLiteral("Casa"));
    // The window may show before the snapshot has been read, so the phase is waited for and not
    // checked once.
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }));
    ASSERT_NE(services().controller->playlist(), nullptr);
    EXPECT_EQ(services().controller->playlist()->channels().size(), 25);
    EXPECT_TRUE(server.requests().isEmpty());
    // The selected source's programme reminders are the stored ones.
    const auto* reminders = dynamic_cast<GuidePrefs*>(&services().controller->reminders());
    // The cast fails if the controller was given another kind of reminders, one that is not kept
    // per source.
    ASSERT_NE(reminders, nullptr);
    // Two empty ids would satisfy the comparison below, so an empty one is ruled out first.
    EXPECT_FALSE(services().controller->selectedSourceId().isEmpty());
    EXPECT_EQ(reminders->sourceId(), std::optional(services().controller->selectedSourceId()));
}

// A stored list's home is built before the window shows: its first frame already shows the
// list, never the loading view, and no building of the home shows as a freeze.
TEST_F(MainWindowWithListTest, TheWindowsFirstFrameShowsTheStoredListsHome)
{
    storeSourceWithSnapshot(25);
    // start() is not used here: it waits until the window is exposed, and by then the first frame
    // could be gone before the handler below is connected.
    engine = std::make_unique<QQmlApplicationEngine>();
    l10n = std::make_unique<AppL10nContext>(*engine);
    program = std::make_unique<MainWindowProgram>(*engine, *l10n, options);
    ASSERT_TRUE(runTask(program->run(), std::chrono::seconds(30)));
    // While the snapshot is still being read, the window waits; on a busy machine the read may
    // already be over when the window is made, and the window shows at once.
    if (services().controller->phase() == PlaylistPhase::loading) EXPECT_FALSE(window()->isVisible());
    std::optional<PlaylistPhase> phaseAtFirstFrame;
    bool loadingAtFirstFrame = false;
    qsizetype rowsAtFirstFrame = 0;
    // With window() as the context the handler runs on the GUI thread, even when the render loop
    // emits frameSwapped from a thread of its own, so it may walk the item tree.
    QObject::connect(window(), &QQuickWindow::frameSwapped, window(), [&] {
        // The optional is both the latch and the result: once it holds a phase, later frames leave
        // the three values as the first frame set them.
        if (phaseAtFirstFrame) return;
        phaseAtFirstFrame = services().controller->phase();
        const QQuickItem* loading = find(QStringLiteral("list-loading"));
        loadingAtFirstFrame = loading && loading->isVisible();
        // The home shows its channels as rows or as gallery cards depending on its view, so both
        // are added up and either one counts as showing the list.
        for (const QString& name : {QStringLiteral("channel-row"), QStringLiteral("gallery-card")})
            rowsAtFirstFrame += itemsNamed(window()->contentItem(), name).size();
    });
    ASSERT_TRUE(spinUntil([&] { return phaseAtFirstFrame.has_value(); }, std::chrono::seconds(10)));
    EXPECT_TRUE(window()->isVisible());
    EXPECT_EQ(*phaseAtFirstFrame, PlaylistPhase::loaded);
    EXPECT_FALSE(loadingAtFirstFrame);
    EXPECT_GT(rowsAtFirstFrame, 0);
}

// The window is made in slices while the stored list is read: the event loop keeps turning
// between the services and the whole window, and the home made with it still shows the list.
TEST_F(MainWindowWithListTest, TheWindowIsMadeWithTheEventLoopTurning)
{
    storeSourceWithSnapshot(25);
    // Built by hand because the timer below needs the program object before run() is called on it.
    engine = std::make_unique<QQmlApplicationEngine>();
    l10n = std::make_unique<AppL10nContext>(*engine);
    program = std::make_unique<MainWindowProgram>(*engine, *l10n, options);
    int turnsWhileMade = 0;
    QTimer turns;
    // A timer with interval 0 fires each time the event loop comes round with nothing else to do,
    // so its timeouts measure how often the loop got a turn.
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        // Counts only the stretch between the services existing and the root view having a window.
        // The root view may itself be null in that stretch, so it is tested before window() is
        // asked of it.
        if (program->services() && !(program->rootView() && program->rootView()->window())) ++turnsWhileMade;
    });
    turns.start();
    ASSERT_TRUE(runTask(program->run(), std::chrono::seconds(30)));
    turns.stop();
    EXPECT_GT(turnsWhileMade, 0) << "the window was made in one go";
    // run() may return before the window shows, so visibility and a first row or card are waited
    // for together.
    ASSERT_TRUE(spinUntil([&] {
        return window()->isVisible() && !(itemsNamed(window()->contentItem(), QStringLiteral("gallery-card")) +
                                          itemsNamed(window()->contentItem(), QStringLiteral("channel-row")))
                                             .isEmpty();
    }, std::chrono::seconds(10)));
}

// A list that is still downloading does not keep the window back: it shows within the limit,
// with the loading view.
TEST_F(MainWindowWithListTest, AListStillDownloadingShowsTheWindowWithItsProgress)
{
    const PlaylistSourcePtr stored = source(QStringLiteral("/slow.m3u"));
    // Only the list of sources is stored, not selected_source: the program has to settle on this
    // one by itself.
    seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
    HttpResponse stalled = HttpResponse::text(channelList(50));
    // The header "#EXTM3U" and its newline take 8 bytes, so 10 bytes end at "#E", inside the first
    // entry, and no channel is complete when the answer stalls.
    stalled.stallAfterBytes = 10;
    server.route("/slow.m3u", stalled);
    // start() turning true is the main check: it would run out of time if the window waited for
    // the download.
    ASSERT_TRUE(start());
    EXPECT_EQ(services().controller->phase(), PlaylistPhase::loading);
    ASSERT_TRUE(spinUntil([&] {
        const QQuickItem* loading = find(QStringLiteral("list-loading"));
        return loading && loading->isVisible();
    }));
}

TEST_F(MainWindowWithListTest, TheHomePlayerIsThePlatformPlayerWithItsPreferences)
{
    storeSourceWithSnapshot(3);
    ASSERT_TRUE(start());
    QQuickItem* screen = find(QStringLiteral("home-screen"));
    ASSERT_NE(screen, nullptr);
    auto* home = screen->property("home").value<QObject*>();
    ASSERT_NE(home, nullptr);
    auto* player = qobject_cast<PlayerController*>(home->property("player").value<QObject*>());
    ASSERT_NE(player, nullptr);
    // The root's picture-in-picture coordinator is the one players and the screens' QML meet.
    ASSERT_NE(services().pip, nullptr);
    // The same object must be reached three ways: from the services, from C++ through instance(),
    // and from QML through the engine's singleton. A second coordinator would not know the players
    // watched by the first.
    EXPECT_EQ(PipCoordinator::instance(), services().pip);
    // For a type that is not registered under this name and version the id is -1, no instance is
    // found, and the comparison below fails.
    const int pipType = qmlTypeId("Vexilo", 1, 0, "PipCoordinator");
    EXPECT_EQ(qmlEngine(screen)->singletonInstance<PipCoordinator*>(pipType), services().pip);
    EXPECT_TRUE(services().pip->watched().contains(player)) << "made by createPlatformPlayer";
    EXPECT_EQ(player->preferences(), services().preferences.get());
}

TEST_F(MainWindowWithListTest, TheHomesFullscreenRouteOpensOnTheRootNavigator)
{
    storeSourceWithSnapshot(3);
    ASSERT_TRUE(start());
    QQuickItem* screen = find(QStringLiteral("home-screen"));
    ASSERT_NE(screen, nullptr);
    auto* home = screen->property("home").value<QObject*>();
    ASSERT_NE(home, nullptr);
    auto* selection = home->property("selection").value<SelectionRoutine*>();
    ASSERT_NE(selection, nullptr);
    EXPECT_TRUE(selection->fullscreenRouteAvailable());
    QQuickItem* navigator = find(QStringLiteral("root-navigator"));
    ASSERT_NE(navigator, nullptr);
    // The request below names no navigator, so PlayerRoute must already hold the root one for the
    // page to be pushed there.
    ASSERT_EQ(PlayerRoute::instance()->navigator(), navigator);

    std::vector<ChannelPtr> played;
    ChannelFields fields;
    fields.name = QStringLiteral("Película");
    fields.url = QStringLiteral("http://127.0.0.1:9/movie/1.mkv");
    PlayerFullscreenRequest request;
    request.item = Channel::create(fields);
    request.player = qobject_cast<PlayerController*>(home->property("player").value<QObject*>());
    // Stands in for the home's own selection and records what the page asks to play, so nothing
    // has to be played for real.
    request.select = [&played](const ChannelPtr& entry) { played.push_back(entry); };
    std::optional<bool> answer;
    // A QCoro task runs at once up to its first suspension, which is why the page can be checked
    // right after this without turning the event loop.
    QCoro::Task<bool> opening = openHomeFullscreenRoute(std::move(request));
    // The answer arrives only when the route ends, so the optional stays empty while the page is
    // open; the navigator is the context that bounds the connection's life.
    QCoro::connect(std::move(opening), navigator, [&answer](bool parked) { answer = parked; });
    // Depth 2 is the home with the player page on top of it.
    ASSERT_EQ(navigator->property("depth").toInt(), 2);
    QQuickItem* page = find(QStringLiteral("player-fullscreen"));
    ASSERT_NE(page, nullptr);
    // The request's callbacks are the view's host.
    QObject* view = page->property("view").value<QObject*>();
    ASSERT_NE(view, nullptr);
    auto* host = qobject_cast<PlayerViewHost*>(view->property("host").value<QObject*>());
    ASSERT_NE(host, nullptr);
    EXPECT_TRUE(host->canPlay());
    // The view's item travels back through the host to request.select, so exactly one entry with
    // the requested name shows that the page was given both the channel and the callback.
    host->play(view->property("item"));
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played.front()->name(), QStringLiteral("Película"));
    EXPECT_FALSE(host->hasZap()) << "zapping is a television's";

    PlayerRoute::instance()->closePlayerFullscreen();
    // The page leaves the navigator within the closing call; only the coroutine's answer needs
    // further turns.
    EXPECT_EQ(navigator->property("depth").toInt(), 1);
    EXPECT_TRUE(spinUntil([&] {
        // Outside a running exec() loop, processing events does not carry out deleteLater(), so
        // the deletions are sent by hand in case the answer waits for the page to be destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return answer.has_value();
    }));
    // The optional keeps "no answer yet" apart from false, which here means the page was closed
    // and not parked.
    EXPECT_EQ(answer, std::optional(false));
}

TEST_F(MainWindowWithListTest, TheGalleryFrontPageIsReachableFromTheHome)
{
    storeSourceWithSnapshot(3);
    ASSERT_TRUE(start());
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }));
    QQuickItem* screen = find(QStringLiteral("home-screen"));
    ASSERT_NE(screen, nullptr);
    auto* home = screen->property("home").value<QObject*>();
    ASSERT_NE(home, nullptr);
    auto* views = home->property("views").value<QObject*>();
    ASSERT_NE(views, nullptr);
    auto* gallery = views->property("gallery").value<QObject*>();
    ASSERT_NE(gallery, nullptr);
    // The featured entries may be worked out after the phase is already loaded, so they get their
    // own wait.
    EXPECT_TRUE(spinUntil([&] { return gallery->property("hasFeatured").toBool(); }));
    auto* featured = gallery->property("featured").value<QObject*>();
    ASSERT_NE(featured, nullptr);
    // All three channels of the snapshot are featured, so the count equals the number stored
    // above.
    EXPECT_EQ(featured->property("count").toInt(), 3);
}

TEST_F(MainWindowWithListTest, AFailedLoadShowsItsErrorWithARetry)
{
    const PlaylistSourcePtr stored = source(QStringLiteral("/missing.m3u"));
    seed(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({stored})));
    // The server is reachable and answers with a failure, so this covers a refused request and not
    // a lost connection.
    server.route("/missing.m3u", HttpResponse::text("no", 404));
    ASSERT_TRUE(start());
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::error; }));
    // The page follows the phase at the next turn.
    ASSERT_TRUE(spinUntil([&] { return find(QStringLiteral("load-error-view")) != nullptr; }));
    QQuickItem* error = find(QStringLiteral("load-error-view"));
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(textOf(QStringLiteral("load-error")), services().controller->loadErrorMessage());
    EXPECT_EQ(textOf(QStringLiteral("load-error-retry")), english().commonRetry());

    // Another language words the failure shown anew.
    const QString englishMessage = textOf(QStringLiteral("load-error"));
    runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
    // Makes sure the controller's message really changed; otherwise the wait below could pass on
    // the English text still on screen.
    EXPECT_NE(services().controller->loadErrorMessage(), englishMessage);
    EXPECT_TRUE(spinUntil([&] { return textOf(QStringLiteral("load-error")) == services().controller->loadErrorMessage(); }))
        << textOf(QStringLiteral("load-error")).toStdString();
    // Back to English before the retry, so the rest runs in the language the test began with.
    runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"en")));

    // Retry: the list is there now.
    server.route("/missing.m3u", HttpResponse::text(channelList(3)));
    auto* retry = find(QStringLiteral("load-error-retry"));
    // Emits the button's signal directly, so no pointer position or window focus is involved.
    QMetaObject::invokeMethod(retry, "clicked");
    ASSERT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }));
    ASSERT_TRUE(spinUntil([&] { return services().controller->playlist() != nullptr; }));
    EXPECT_EQ(services().controller->playlist()->channels().size(), 3);
}

TEST_F(MainWindowWithListTest, TheFirstAddSwitchesToTheHomeScreenWithoutARestart)
{
    // The route is ready before the start, but with no stored source nothing is loaded until
    // addSource() below.
    server.route("/lista.m3u", HttpResponse::text(channelList(4)));
    ASSERT_TRUE(start());
    ASSERT_NE(find(QStringLiteral("welcome-screen")), nullptr);
    // source() makes a new object at each call but with the same fixed id, so the id used for the
    // removal below matches the source added here.
    runTask(services().controller->addSource(source()));
    // The home is expected as soon as addSource() is done, with no extra wait; only the old page
    // may linger. The removal below keeps the same order.
    ASSERT_NE(find(QStringLiteral("home-screen")), nullptr);
    // The welcome screen's item goes at the next turn of the event loop.
    EXPECT_TRUE(spinUntil([&] { return find(QStringLiteral("welcome-screen")) == nullptr; }));
    ASSERT_TRUE(spinUntil([&] { return services().controller->playlist() != nullptr; }));
    EXPECT_EQ(services().controller->playlist()->channels().size(), 4);

    // Removing the last one goes back.
    runTask(services().controller->removeSource(source()->id()));
    EXPECT_NE(find(QStringLiteral("welcome-screen")), nullptr);
    EXPECT_TRUE(spinUntil([&] { return find(QStringLiteral("home-screen")) == nullptr; }));
}

TEST_F(MainWindowWithListTest, AFailingControllerStartStillOpensTheWindow)
{
    storeSourceWithSnapshot(5);
    // Replaces the controller's start and must be set before start(), which hands the options to
    // the program.
    options.initController = [](AppController&) -> QCoro::Task<void> {
        // The pause makes the failure come after a suspension, through the awaited task, and not
        // during the first call.
        QCoro::Task<void> pause = QCoro::sleepFor(std::chrono::milliseconds(1));
        co_await std::move(pause);
        throw std::runtime_error("almacén roto en http://user:pw@example.test/x");
    };
    // Capturing has to begin before the start, since the message is printed during it.
    StderrCapture console;
    ASSERT_TRUE(start());
    EXPECT_TRUE(window()->isVisible());
    // A source is stored, yet the welcome screen shows: the controller failed before it had any
    // list to offer.
    EXPECT_NE(find(QStringLiteral("welcome-screen")), nullptr);
    const QString lines = console.text();
    EXPECT_TRUE(lines.contains(QStringLiteral("No se pudo iniciar el controlador"))) << lines.toStdString();
    // The exception's text carries a user and password in its address; the failure must be
    // reported without them.
    EXPECT_FALSE(lines.contains(QStringLiteral("pw@"))) << lines.toStdString();
}

TEST_F(MainWindowTest, WithoutPlaylistsTheWelcomeScreenShowsInsideTheShell)
{
    StderrCapture console;
    ASSERT_TRUE(start());
    EXPECT_EQ(window()->title(), QStringLiteral("Vexilon"));
    EXPECT_TRUE(window()->isVisible());
    ASSERT_NE(find(QStringLiteral("welcome-screen")), nullptr);
    EXPECT_EQ(find(QStringLiteral("home-screen")), nullptr);
    EXPECT_EQ(textOf(QStringLiteral("welcome-title")), english().welcomeTitle());

    // Without lite mode the outermost wrapper is the plain one; inside it, the gate and the frame.
    QQuickItem* outer = find(QStringLiteral("application-scope"));
    ASSERT_NE(outer, nullptr);
    // Only the picture-in-picture overlay host is outside it.
    EXPECT_EQ(outer->parentItem(), find(QStringLiteral("pip-application")));
    EXPECT_EQ(find(QStringLiteral("pip-overlay-host"))->parentItem(), applicationContent());
    EXPECT_EQ(find(QStringLiteral("lite-scope")), nullptr);
    QQuickItem* gate = find(QStringLiteral("forced-update-gate"));
    ASSERT_NE(gate, nullptr);
    // Together these checks fix the nesting from outside in: pip-application, application-scope,
    // the gate, the frame, then the screen. Moving the screen out of the gate would let it show
    // uncovered.
    EXPECT_TRUE(outer->isAncestorOf(gate));
    EXPECT_TRUE(gate->isAncestorOf(find(QStringLiteral("app-frame-content"))));
    EXPECT_TRUE(
        find(QStringLiteral("app-frame-content"))->isAncestorOf(find(QStringLiteral("welcome-screen"))));
    EXPECT_TRUE(console.text().contains(QStringLiteral("[Vexilo] Modo ligero: false")));
    EXPECT_FALSE(services().lite);
    EXPECT_TRUE(services().homeViewChoiceAllowed);
}

TEST_F(MainWindowTest, LiteModeOnWrapsEverythingAndLimitsImages)
{
    // The mode is read at the start, so it is stored beforehand; the wrapper, the image limits and
    // the home view choice all follow from this one value.
    seed(QStringLiteral("lite_mode"), QStringLiteral("on"));
    StderrCapture console;
    ASSERT_TRUE(start());
    EXPECT_TRUE(console.text().contains(QStringLiteral("[Vexilo] Modo ligero: true")));
    QQuickItem* lite = find(QStringLiteral("lite-scope"));
    ASSERT_NE(lite, nullptr);
    // The lite wrapper takes the outermost place that application-scope has in a normal session.
    EXPECT_EQ(lite->parentItem(), find(QStringLiteral("pip-application")));
    EXPECT_TRUE(lite->isAncestorOf(find(QStringLiteral("forced-update-gate"))));
    EXPECT_TRUE(LiteScope::instance()->isActive());
    // 24 MiB: 24 x 1024 x 1024 = 25,165,824 bytes.
    EXPECT_EQ(ImageCacheBudget::instance().maxBytes(), 25'165'824);
    EXPECT_EQ(ImageCacheBudget::instance().maxImages(), 120);
    EXPECT_FALSE(services().homeViewChoiceAllowed);
}

TEST_F(MainWindowTest, TheLanguageOfThePreferencesSwitchesEveryTextLive)
{
    ASSERT_TRUE(start());
    PlayerPreferences& preferences = *services().preferences;
    runTask(preferences.setAppLocale(AppLocale::fromTag(u"ar")));
    const AppLocalizations& arabic = lookupAppLocalizations(AppLocale::fromTag(u"ar"));
    // No wait here: texts, layout direction and current locale must all have changed by the time
    // setAppLocale() completes.
    EXPECT_EQ(textOf(QStringLiteral("welcome-title")), arabic.welcomeTitle());
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    EXPECT_EQ(currentLocale().language, QStringLiteral("ar"));

    runTask(preferences.setAppLocale(AppLocale::fromTag(u"it")));
    EXPECT_EQ(textOf(QStringLiteral("welcome-title")),
              lookupAppLocalizations(AppLocale::fromTag(u"it")).welcomeTitle());
    // Going from Arabic to Italian shows that the direction is also set back, and not only
    // switched to right-to-left.
    EXPECT_EQ(QGuiApplication::layoutDirection(), Qt::LeftToRight);
}

TEST_F(MainWindowTest, AStoredLanguageIsUsedFromTheFirstFrame)
{
    seed(QStringLiteral("app_language"), QStringLiteral("de"));
    ASSERT_TRUE(start());
    // Checked straight after start(), without a wait, so a window that opened in another language
    // and switched later would fail.
    EXPECT_EQ(textOf(QStringLiteral("welcome-title")),
              lookupAppLocalizations(AppLocale::fromTag(u"de")).welcomeTitle());
}

TEST_F(MainWindowTest, ACacheFolderThatCannotBeMadeGivesCachesThatKeepNothingSilently)
{
    // A plain file stands where the folder should be. Nothing can be created beneath it whatever
    // the user's permissions, so the failure also happens for root.
    const QString blocked = writeFile(QStringLiteral("not-a-folder"), "x");
    qputenv("XDG_CACHE_HOME", blocked.toUtf8());
    StderrCapture console;
    ASSERT_TRUE(start());
    // Each cache is replaced by its own kind that keeps nothing, so the code using them needs no
    // null check and the program still opens.
    EXPECT_NE(dynamic_cast<NoPlaylistSnapshotCache*>(services().snapshots.get()), nullptr);
    EXPECT_NE(dynamic_cast<NoEpgCache*>(services().epgCache.get()), nullptr);
    EXPECT_NE(dynamic_cast<NoXtreamCategoriesCache*>(services().categoriesCache.get()), nullptr);
    EXPECT_NE(dynamic_cast<NoOrganizerProfileCache*>(services().organizerProfiles.get()), nullptr);
    // cache() gives a reference, so its address is cast: a mismatch then yields null and a failed
    // check, where a reference cast would throw.
    EXPECT_NE(dynamic_cast<NoMediaInfoCache*>(&services().mediaInfo->cache()), nullptr);
    EXPECT_NE(find(QStringLiteral("welcome-screen")), nullptr);
    EXPECT_FALSE(console.text().contains(blocked)) << console.text().toStdString();
}

TEST_F(MainWindowTest, CachesLiveInTheirOwnFoldersOfTheCacheFolder)
{
    ASSERT_TRUE(start());
    const QString cache = services().cacheDirectory;
    // Only the beginning is compared, since the program may use a subfolder of XDG_CACHE_HOME.
    EXPECT_TRUE(cache.startsWith(path(QStringLiteral("cache"))));
    auto* snapshots = dynamic_cast<FilePlaylistSnapshotCache*>(services().snapshots.get());
    ASSERT_NE(snapshots, nullptr);
    EXPECT_EQ(snapshots->folder(), QDir(cache).filePath(QStringLiteral("playlists")));
    // The folders must exist after the start alone, before anything has been cached in them.
    for (const char* folder : {"playlists", "epg", "categories", "media"})
        EXPECT_TRUE(QFileInfo(QDir(cache).filePath(QString::fromLatin1(folder))).isDir()) << folder;
    EXPECT_TRUE(services().downloads->folder().endsWith(QStringLiteral("/downloads")));
    EXPECT_EQ(services().downloads->engine().folder(),
              QDir(services().supportDirectory).filePath(QStringLiteral("engine")));
}

TEST_F(MainWindowTest, AResizeWritesOneScreenLine)
{
    ASSERT_TRUE(start());
    // A line the start may still write, for the first size, is not counted as the resize's.
    const double ratio = window()->devicePixelRatio();
    // The line the starting size gives, in the log's own form. The window must not start at
    // 1000x700, or this would equal the expected line and be filtered out with it.
    const QString first = LifecycleLog::metricsLine(window()->width(), window()->height(), ratio);
    const QString expected = LifecycleLog::metricsLine(1000, 700, ratio);
    const qsizetype before = logLines(services(), QStringLiteral("pantalla: ")).size();
    const auto linesOfTheResize = [&] {
        QStringList lines = logLines(services(), QStringLiteral("pantalla: ")).mid(before);
        // The first size's line may reach the log after the lines were counted, so skipping the
        // earlier ones is not enough and it is removed by value too.
        lines.removeAll(first);
        return lines;
    };
    window()->resize(1000, 700);
    EXPECT_TRUE(spinUntil([&] { return !linesOfTheResize().isEmpty(); }));
    // Waiting for the first line would miss a duplicate written a moment later; the pause gives
    // one time to appear.
    QTest::qWait(100); // nothing more is written for the same resize
    EXPECT_EQ(linesOfTheResize(), QStringList{expected});
}

TEST_F(MainWindowTest, ClosingWaitsForAWriteStartedJustBefore)
{
    ASSERT_TRUE(start());
    {
        // Started and left running, as a screen does when the user changes a setting.
        QCoro::Task<void> writing =
            services().store->setString(QStringLiteral("home_view"), QStringLiteral("classic"));
        // The task object goes out of scope with the write possibly still under way, so nothing in
        // the test waits for it; that is left to finish().
        Q_UNUSED(writing);
    }
    program->finish();
    // Read before the reset below, because the services belong to the program. Zero pending writes
    // means finish() returned only after the write was done.
    EXPECT_EQ(services().store->pending(), 0);
    program.reset();
    // Opens the store afresh once the program is gone, so the value has to come from disk and not
    // from the memory of the store that wrote it.
    AppData reopened = runTask(AppData::open());
    EXPECT_EQ(reopened.store->getString(QStringLiteral("home_view")), QStringLiteral("classic"));
}

TEST(LifecycleLogLines, NamesAndMetrics)
{
    // The names are the log's own and not Qt's: active is written "resumed" and suspended
    // "paused".
    EXPECT_EQ(LifecycleLog::stateName(Qt::ApplicationActive), "resumed");
    EXPECT_EQ(LifecycleLog::stateName(Qt::ApplicationInactive), "inactive");
    EXPECT_EQ(LifecycleLog::stateName(Qt::ApplicationHidden), "hidden");
    EXPECT_EQ(LifecycleLog::stateName(Qt::ApplicationSuspended), "paused");
    // The size given is the logical one and is multiplied by the ratio. At 1.25, for example, 1001
    // x 1.25 = 1251.25 is written as 1251, and 701 x 1.25 = 876.25 as 876.
    EXPECT_EQ(LifecycleLog::metricsLine(1280, 760, 1.0), "pantalla: 1280x760@1.00");
    // Physical pixels are truncated, the ratio written with two decimals.
    EXPECT_EQ(LifecycleLog::metricsLine(1001, 701, 1.25), "pantalla: 1251x876@1.25");
    // A whole ratio still gets its two decimals, and both sides are scaled: 800 x 2 = 1600 and 600
    // x 2 = 1200.
    EXPECT_EQ(LifecycleLog::metricsLine(800, 600, 2.0), "pantalla: 1600x1200@2.00");
}
