/*
 * Checks how the controller handles playlist sources against a loopback server: adding, selecting,
 * reloading, renaming and removing them, starting from stored ones, and what shows when a
 * download, a parse or a save fails. Lists are mostly told apart by their number of entries, and
 * request counts show whether one came from the network or from its saved copy. Downloads pass
 * through one queue, so some tests make a response slow in order to act while another load waits.
 * Further tests cover progress throttling, QML bindings and a store that cannot be read at start.
 */
#include <QCoro/QCoroQml>
#include <QFileInfo>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>

#include "app/app/sources_unreadable_error.h"
#include "tests/support/app_controller_fixture.h"

using namespace std::chrono_literals;

namespace {

// The delay comes before the headers, so the server already counts the request while the client is
// still waiting for any answer.
HttpResponse delayed(QByteArray body, int delayMs, int status = 200)
{
    HttpResponse response = HttpResponse::text(std::move(body), status);
    response.headerDelayMs = delayMs;
    return response;
}

} // namespace

// A answers with status 500 only after 300 ms. If both downloads started together, B's request
// would arrive within that time and find `firstEnded` still false. A's failure must also release
// the queue, or B would never start.
TEST_F(AppControllerTest, AddedSourcesDownloadInCallOrderAlsoAfterAFailure)
{
    server.route("/a.m3u", delayed("nope", 300, 500));
    // Shared because the route's handler keeps its own copies, and atomic because that handler may
    // run on another thread than the test.
    auto firstEnded = std::make_shared<std::atomic<bool>>(false);
    auto secondStartedAfterFirst = std::make_shared<std::atomic<bool>>(false);
    server.route("/b.m3u", [firstEnded, secondStartedAfterFirst](const HttpRequest&) {
        secondStartedAfterFirst->store(firstEnded->load());
        return HttpResponse::text(channelList(4));
    });
    AppController& app = make();
    runTask(app.init());

    auto firstFailed = std::make_shared<bool>(false);
    auto secondFailed = std::make_shared<bool>(false);
    auto secondEnded = std::make_shared<std::atomic<bool>>(false);
    // Both tasks are started before either is waited for. QCoro runs a task up to its first
    // suspension at the call, so the order of these two lines is the order in the queue.
    QCoro::Task<void> first = noteEnd(app.addSource(link("A", "/a.m3u")), firstEnded, firstFailed);
    QCoro::Task<void> second = noteEnd(app.addSource(link("B", "/b.m3u")), secondEnded, secondFailed);
    ASSERT_TRUE(spinUntil([&] { return secondEnded->load(); }));

    EXPECT_TRUE(*firstFailed);
    EXPECT_FALSE(*secondFailed);
    EXPECT_TRUE(secondStartedAfterFirst->load());
    // A source whose first download fails is not stored, so B is alone in the list although A was
    // added first.
    ASSERT_EQ(app.sources().size(), 1);
    EXPECT_EQ(app.selected()->id(), "B");
    EXPECT_EQ(app.phase(), PlaylistPhase::loaded);
    EXPECT_EQ(app.playlist()->channels().size(), 4);
    EXPECT_FALSE(app.loadProgress()->active());
    EXPECT_TRUE(QFileInfo::exists(snapshotFile(*link("B", "/b.m3u"))));
}

// A playlist is recognised by its link and not by its id, so A2 and A3 never enter the list. What
// happens next depends on the selection: with B selected, A is opened from its snapshot; with A
// selected already, not even a signal is sent.
TEST_F(AppControllerTest, AddingAStoredPlaylistAgainSelectsItWithoutDownloading)
{
    server.route("/a.m3u", HttpResponse::text(channelList(3)));
    server.route("/b.m3u", HttpResponse::text(channelList(5)));
    AppController& app = make();
    runTask(app.init());
    runTask(app.addSource(link("A", "/a.m3u")));
    runTask(app.addSource(link("B", "/b.m3u")));
    ASSERT_EQ(app.selected()->id(), "B");

    // Same link, another id: the stored one is selected and opened from its snapshot.
    runTask(app.addSource(link("A2", "/a.m3u")));
    EXPECT_EQ(app.selected()->id(), "A");
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    EXPECT_EQ(app.playlist()->channels().size(), 3);
    EXPECT_EQ(server.requestCount("/a.m3u"), 1);
    EXPECT_EQ(app.sources().size(), 2);

    // Already selected: nothing at all.
    const quint64 generation = app.listGeneration();
    int changes = 0;
    // The four signals must have the same signature, or the braced list would have no common type
    // to deduce.
    for (const auto signal : {&AppController::sourcesChanged, &AppController::selectedSourceChanged,
                              &AppController::phaseChanged, &AppController::playlistChanged})
        QObject::connect(&app, signal, [&changes] { ++changes; });
    runTask(app.addSource(link("A3", "/a.m3u")));
    EXPECT_EQ(app.listGeneration(), generation);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(server.requestCount("/a.m3u"), 1);
}

// The order of the calls matters. The add of C starts first and holds the queue for 300 ms until
// its 404, init() then queues A, and B is selected while A is still waiting. A's download must be
// dropped before it sends anything, hence its request count of 0.
TEST_F(AppControllerTest, ASelectionChangeDropsTheQueuedDownloadBeforeItsRequest)
{
    server.route("/slow.m3u", delayed("gone", 300, 404));
    server.route("/a.m3u", HttpResponse::text(channelList(3)));
    server.route("/b.m3u", HttpResponse::text(channelList(5)));
    storeSources({link("A", "/a.m3u"), link("B", "/b.m3u")}, QStringLiteral("A"));
    AppController& app = make();

    // A failing add holds the queue; the start's download of A waits behind it.
    QCoro::Task<void> adding = app.addSource(link("C", "/slow.m3u"));
    runTask(app.init());
    EXPECT_EQ(app.phase(), PlaylistPhase::loading);
    runTask(app.selectSource(QStringLiteral("B")));
    // The failure of the add goes to whoever awaits the add; it does not touch the load of B,
    // which follows it in the queue.
    EXPECT_THROW(runTask(std::move(adding)), PlaylistLoadException);

    ASSERT_TRUE(
        spinUntil([&] { return app.phase() == PlaylistPhase::loaded && app.selected()->id() == "B"; }));
    EXPECT_EQ(app.playlist()->channels().size(), 5);
    EXPECT_EQ(server.requestCount("/a.m3u"), 0);
    EXPECT_EQ(server.requestCount("/b.m3u"), 1);
}

TEST_F(AppControllerTest, AFailedReloadShowsTheSavedCopyWithASyncNotice)
{
    server.route("/a.m3u", HttpResponse::text(channelList(3)));
    AppController& app = make();
    runTask(app.init());
    runTask(app.addSource(link("A", "/a.m3u")));
    // Read before the failing reload, because the notice must give the time of the copy on disk. A
    // failed reload must not have rewritten that file either.
    const QDateTime savedAt = QFileInfo(snapshotFile(*link("A", "/a.m3u"))).lastModified();

    server.route("/a.m3u", HttpResponse::text("busy", 503));
    runTask(app.reload());
    EXPECT_EQ(app.phase(), PlaylistPhase::loaded);
    ASSERT_TRUE(app.playlist());
    EXPECT_EQ(app.playlist()->channels().size(), 3);
    ASSERT_TRUE(app.syncNotice());
    // Status 503 counts as a server error. It goes into the notice and not into `loadError`, which
    // stays empty as long as there is a list to show.
    EXPECT_EQ(app.syncNotice()->failure.failure(), PlaylistLoadFailure::serverError);
    EXPECT_EQ(app.syncNotice()->savedAt, savedAt);
    EXPECT_FALSE(app.loadError());
    EXPECT_TRUE(app.hasSyncNotice());
    EXPECT_FALSE(app.syncNoticeMessage().isEmpty());

    app.dismissSyncNotice();
    EXPECT_FALSE(app.syncNotice());
}

// With no saved copy to fall back on, the failure sets the error phase and `loadError` instead of
// a notice. The same failure is also given as the plain text "notFound", next to a message that
// must not be empty.
TEST_F(AppControllerTest, AFailedLoadWithoutASavedCopyIsAnError)
{
    server.route("/a.m3u", HttpResponse::text("gone", 404));
    storeSources({link("A", "/a.m3u")});
    AppController& app = make();
    runTask(app.init());
    ASSERT_TRUE(settled(PlaylistPhase::error));
    ASSERT_TRUE(app.loadError());
    EXPECT_EQ(app.loadError()->failure(), PlaylistLoadFailure::notFound);
    EXPECT_EQ(app.loadErrorFailure(), "notFound");
    EXPECT_FALSE(app.loadErrorMessage().isEmpty());
    EXPECT_FALSE(app.playlist());

    // The retry, with a reachable list, loads it.
    server.route("/a.m3u", HttpResponse::text(channelList(2)));
    runTask(app.reload());
    EXPECT_EQ(app.phase(), PlaylistPhase::loaded);
    EXPECT_FALSE(app.loadError());
}

TEST_F(AppControllerTest, AStartWithASnapshotOpensItWithoutARequest)
{
    server.route("/a.m3u", HttpResponse::text(channelList(3)));
    make();
    runTask(controller->init());
    runTask(controller->addSource(link("A", "/a.m3u")));
    // The first controller is released so that the second one starts only from what was saved.
    controller.reset();

    AppController& app = make();
    // Begins with the phase before init() and leaves out repeats, since the signal may come more
    // than once for the same phase. The list then holds only real changes.
    QStringList phases{app.phaseName()};
    QObject::connect(&app, &AppController::phaseChanged, [&] {
        if (phases.isEmpty() || phases.last() != app.phaseName()) phases.append(app.phaseName());
    });
    runTask(app.init());
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    EXPECT_EQ(phases, QStringList({"idle", "loading", "loaded"}));
    EXPECT_EQ(app.playlist()->channels().size(), 3);
    EXPECT_EQ(server.requestCount("/a.m3u"), 1);
    EXPECT_EQ(app.selectedSourceId(), "A");
}

// Three entries mean A and five mean B. The switch comes once the server has A's request, so
// unlike a queued download this one has already been sent and its result has to be thrown away.
// Each published list is noted, because a brief appearance of A would leave no trace in the final
// state.
TEST_F(AppControllerTest, ALateResultOfAnEarlierLoadNeverReachesTheState)
{
    server.route("/a.m3u", delayed(channelList(3), 300));
    server.route("/b.m3u", HttpResponse::text(channelList(5)));
    storeSources({link("A", "/a.m3u"), link("B", "/b.m3u")}, QStringLiteral("A"));
    AppController& app = make();
    QList<int> shownCounts;
    QObject::connect(&app, &AppController::playlistChanged, [&] {
        if (app.playlist()) shownCounts.append(int(app.playlist()->channels().size()));
    });
    runTask(app.init());
    ASSERT_TRUE(spinUntil([&] { return server.requestCount("/a.m3u") == 1; }));
    runTask(app.selectSource(QStringLiteral("B")));

    ASSERT_TRUE(spinUntil([&] { return app.phase() == PlaylistPhase::loaded; }));
    EXPECT_EQ(app.selected()->id(), "B");
    EXPECT_FALSE(shownCounts.contains(3));
    EXPECT_EQ(app.playlist()->channels().size(), 5);
}

TEST_F(AppControllerTest, RemovingSources)
{
    server.route("/a.m3u", HttpResponse::text(channelList(3)));
    server.route("/b.m3u", HttpResponse::text(channelList(5)));
    AppController& app = make();
    runTask(app.init());
    runTask(app.addSource(link("A", "/a.m3u")));
    runTask(app.addSource(link("B", "/b.m3u")));
    const QString snapshotOfB = snapshotFile(*link("B", "/b.m3u"));
    ASSERT_TRUE(QFileInfo::exists(snapshotOfB));

    // The selected one of two: the other is selected and opened.
    runTask(app.removeSource(QStringLiteral("B")));
    EXPECT_EQ(app.selectedSourceId(), "A");
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    EXPECT_EQ(app.playlist()->channels().size(), 3);
    EXPECT_EQ(store->getString("selected_source"), "A");
    // Waited for, since the snapshot file may outlast the call that removed its source.
    EXPECT_TRUE(spinUntil([&] { return !QFileInfo::exists(snapshotOfB); }));
    EXPECT_EQ(epgCache->removals, 1);

    // The only one: nothing selected, idle.
    runTask(app.removeSource(QStringLiteral("A")));
    EXPECT_FALSE(app.selected());
    EXPECT_EQ(app.phase(), PlaylistPhase::idle);
    EXPECT_FALSE(app.playlist());
    EXPECT_FALSE(app.hasSources());
    // The selection's key is removed altogether, while the sources are written as an empty list,
    // so the two read differently once nothing is left.
    EXPECT_EQ(store->getString("selected_source"), std::nullopt);
    EXPECT_EQ(store->getString("sources"), "[]");
}

// Stored records are read one by one: the number and the unknown type are dropped, and the valid
// record after them is kept. Text that is not a list, or not JSON at all, gives no sources and no
// failure. A selection that matches none of the ids falls back to the first source.
TEST_F(AppControllerTest, StoredSourcesAndSelection)
{
    const struct {
        const char* name;
        QString sources;
        std::optional<QString> selected;
        QStringList expectedIds;
        QString expectedSelection;
    } cases[] = {
        {"a missing selection takes the first",
         R"([{"type":"m3u","id":"A","name":"a","url":"$S/a.m3u"},{"type":"m3u","id":"B","name":"b","url":"$S/b.m3u"}])",
         QStringLiteral("GONE"),
         {"A", "B"},
         "A"},
        {"the stored selection",
         R"([{"type":"m3u","id":"A","name":"a","url":"$S/a.m3u"},{"type":"m3u","id":"B","name":"b","url":"$S/b.m3u"}])",
         QStringLiteral("B"),
         {"A", "B"},
         "B"},
        {"unreadable records are skipped",
         R"([1,{"type":"ftp","id":"Z"},{"type":"xtream","id":"X","name":"x","serverUrl":"$S","username":"u","password":"p"}])",
         std::nullopt,
         {"X"},
         "X"},
        {"not a list", R"({"type":"m3u"})", std::nullopt, {}, ""},
        {"not JSON", "[{", std::nullopt, {}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store = std::make_shared<MemoryStore>();
        // Every link points at the loopback server, which knows none of them.
        QString records = c.sources;
        // The server's address ends in a slash; chopped(1) takes it off, so that "$S/a.m3u" does
        // not end up with two.
        records.replace("$S", server.url().toString().chopped(1));
        runTask(store->setString("sources", records));
        if (c.selected) runTask(store->setString("selected_source", *c.selected));
        AppControllerServices s = services();
        s.snapshots = std::make_shared<NoPlaylistSnapshotCache>();
        s.playlistLoader = std::make_shared<HttpPlaylistLoader>(loaderOptions);
        AppController& app = make(std::move(s));
        runTask(app.init());
        QStringList ids;
        // A QVariantMap keeps its keys sorted, so the comparison below has a fixed order and fails
        // on any additional key.
        for (const QVariant& entry : app.sourcesForQml()) {
            ids.append(entry.toMap().value("id").toString());
            // Ids, names and kinds only: no link or credential reaches QML.
            EXPECT_EQ(entry.toMap().keys(), QStringList({"id", "kind", "name"}));
        }
        EXPECT_EQ(ids, c.expectedIds);
        EXPECT_EQ(app.selectedSourceId(), c.expectedSelection);
        // init() has started a load of the selected source. It is cancelled and the controller
        // released here, so that neither runs on into the next case with its new store.
        app.cancelListLoad();
        controller.reset();
    }
}

// A stored text that is neither of the two known views, such as "gallery", counts as no choice:
// the question is still open and the enhanced view is used. Where the choice is not allowed,
// nothing is asked and even a stored "classic" gives way to enhanced. init() is not called, so
// these answers must be there as soon as the controller is built.
TEST_F(AppControllerTest, HomeViewChoice)
{
    const struct {
        bool allowed;
        std::optional<QString> stored;
        bool needsChoice;
        HomeViewStyle view;
    } cases[] = {
        {true, std::nullopt, true, HomeViewStyle::enhanced},
        {true, QStringLiteral("gallery"), true, HomeViewStyle::enhanced},
        {true, QStringLiteral("classic"), false, HomeViewStyle::classic},
        {true, QStringLiteral("enhanced"), false, HomeViewStyle::enhanced},
        {false, std::nullopt, false, HomeViewStyle::enhanced},
        {false, QStringLiteral("classic"), false, HomeViewStyle::enhanced},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.allowed << " " << c.stored.value_or("-").toStdString());
        store = std::make_shared<MemoryStore>();
        if (c.stored) runTask(store->setString("home_view", *c.stored));
        AppControllerServices s = services();
        s.homeViewChoiceAllowed = c.allowed;
        AppController& app = make(std::move(s));
        EXPECT_EQ(app.needsHomeViewChoice(), c.needsChoice);
        EXPECT_EQ(app.homeView(), c.view);
    }
    AppController& app = make();
    runTask(app.setHomeView(HomeViewStyle::classic));
    EXPECT_EQ(store->getString("home_view"), "classic");
    EXPECT_FALSE(app.needsHomeViewChoice());
}

// A plain std::runtime_error names no load failure of its own, so the controller has to give it
// one: interrupted. From there it is treated like a failed download, with a notice if a saved copy
// exists and an error if not.
TEST_F(AppControllerTest, AWorkerFailureOfTheSelectedLoadCountsAsInterrupted)
{
    server.route("/a.m3u", HttpResponse::text(channelList(3)));
    AppController& first = make();
    runTask(first.init());
    runTask(first.addSource(link("A", "/a.m3u")));
    controller.reset();

    // The parse worker fails from now on.
    loaderOptions.worker.onWorkerStep = [](ParseWorker::Step step) {
        if (step == ParseWorker::Step::finish) throw std::runtime_error("sin memoria");
    };
    AppController& app = make();
    runTask(app.init());
    // The start still succeeds, because it opens the saved copy, and the hook makes only new
    // parses fail.
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    runTask(app.reload());
    EXPECT_EQ(app.phase(), PlaylistPhase::loaded);
    ASSERT_TRUE(app.syncNotice());
    EXPECT_EQ(app.syncNotice()->failure.failure(), PlaylistLoadFailure::interrupted);

    // Without the saved copy: an error with its retry, never stuck in loading.
    QFile::remove(snapshotFile(*link("A", "/a.m3u")));
    runTask(app.reload());
    EXPECT_EQ(app.phase(), PlaylistPhase::error);
    ASSERT_TRUE(app.loadError());
    EXPECT_EQ(app.loadError()->failure(), PlaylistLoadFailure::interrupted);
}

TEST_F(AppControllerTest, AnAddWhoseSourcesCannotBeSavedLeavesNoSnapshotAndNoSource)
{
    server.route("/a.m3u", HttpResponse::text(channelList(3)));
    server.route("/b.m3u", HttpResponse::text(channelList(5)));
    // Two pointers to one store: `store` hands it to the controller, and `failing` keeps the type
    // that has `failingKey`. The key is set only after A has been added, so that A is saved
    // normally.
    auto failing = std::make_shared<FailingStore>();
    store = failing;
    AppController& app = make();
    runTask(app.init());
    runTask(app.addSource(link("A", "/a.m3u")));

    failing->failingKey = QStringLiteral("sources");
    // B's download works and only the save fails, so whatever the add has done by then must be
    // undone: no snapshot file stays behind, B is not listed, and A is selected and shown with its
    // own snapshot intact.
    EXPECT_THROW(runTask(app.addSource(link("B", "/b.m3u"))), std::exception);
    EXPECT_FALSE(QFileInfo::exists(snapshotFile(*link("B", "/b.m3u"))));
    ASSERT_EQ(app.sources().size(), 1);
    EXPECT_EQ(app.selectedSourceId(), "A");
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    EXPECT_EQ(app.playlist()->channels().size(), 3);
    EXPECT_TRUE(QFileInfo::exists(snapshotFile(*link("A", "/a.m3u"))));
}

// Both calls look the source up by its id and reject an unknown one instead of adding it. An
// update with a new link also downloads the list before it ends, here going from three entries to
// six, and replaces the old record rather than adding a second one.
TEST_F(AppControllerTest, RenamingAndUpdatingNeedAStoredId)
{
    server.route("/a.m3u", HttpResponse::text(channelList(3)));
    server.route("/a2.m3u", HttpResponse::text(channelList(6)));
    AppController& app = make();
    runTask(app.init());
    runTask(app.addSource(link("A", "/a.m3u")));

    EXPECT_THROW(runTask(app.renameSource(link("Z", "/a.m3u"))), std::invalid_argument);
    EXPECT_THROW(runTask(app.updateSource(link("Z", "/a.m3u"))), std::invalid_argument);

    auto renamed = std::make_shared<M3uUrlSource>("A", "Nueva", server.url("/a.m3u").toString());
    runTask(app.renameSource(renamed));
    EXPECT_EQ(app.selectedSourceName(), "Nueva");
    EXPECT_EQ(app.phase(), PlaylistPhase::loaded);

    runTask(app.updateSource(link("A", "/a2.m3u")));
    EXPECT_EQ(app.playlist()->channels().size(), 6);
    EXPECT_EQ(app.sources().size(), 1);
    EXPECT_TRUE(store->getString("sources")->contains("a2.m3u"));
}

// The first value goes out at 1000, the second is dropped at 1399 and the third goes out at 1400.
// The interval thus counts from the last published value; counted from the dropped one, only 1 ms
// would have passed.
TEST(ThrottledProgressTest, PublishesStageChangesEndsAndAtMostOneValuePer400Ms)
{
    qint64 clock = 1000;
    ThrottledProgress progress([&clock] { return clock; });
    int published = 0;
    QObject::connect(&progress, &ThrottledProgress::changed, [&published] { ++published; });
    const auto at = [](PlaylistLoadStage stage, qint64 bytes) {
        PlaylistLoadProgress value;
        value.stage = stage;
        value.bytes = bytes;
        return value;
    };

    progress.setValue(at(PlaylistLoadStage::downloading, 1)); // the first value
    EXPECT_EQ(published, 1);
    clock += 399;
    progress.setValue(at(PlaylistLoadStage::downloading, 2)); // within 399 ms: dropped
    EXPECT_EQ(published, 1);
    // A dropped value leaves no trace: the getters keep giving the last published one until
    // another value gets through.
    EXPECT_EQ(progress.bytes(), 1);
    clock += 1;
    progress.setValue(at(PlaylistLoadStage::downloading, 3)); // at 400 ms
    EXPECT_EQ(published, 2);
    EXPECT_EQ(progress.bytes(), 3);
    // Only 10 ms pass before the stage change and again before the end. Both are published
    // regardless of the interval, so a bound view does not stay on an old stage or on a load that
    // is over.
    clock += 10;
    progress.setValue(at(PlaylistLoadStage::processing, 4)); // a stage change
    EXPECT_EQ(published, 3);
    EXPECT_EQ(progress.stageName(), "processing");
    clock += 10;
    progress.setValue(std::nullopt); // the end
    EXPECT_EQ(published, 4);
    EXPECT_FALSE(progress.active());
    // With no value set, the total reads as -1, which cannot be mistaken for a size of zero bytes.
    EXPECT_EQ(progress.totalBytes(), -1);
}

TEST_F(AppControllerTest, QmlBindingsFollowTheState)
{
    server.route("/a.m3u", HttpResponse::text(channelList(3)));
    AppController& app = make();
    // The engine is local and the controller belongs to the fixture, so the engine and its
    // bindings are gone before the controller is destroyed.
    QQmlEngine engine;
    // Makes QCoro's task type known to QML, where add() calls then() on what addSourceRecord()
    // returns.
    QCoro::Qml::registerTypes();
    // Must be set before create(), which evaluates the bindings for the first time.
    engine.rootContext()->setContextProperty("controller", &app);
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQml
        QtObject {
            property string phase: controller.phaseName
            property bool hasSources: controller.hasSources
            property int entries: controller.entryCount
            property var answer
            function add(url) {
                controller.addSourceRecord({type: "m3u", id: "A", name: "A", url: url})
                    .then(function (result) { answer = result })
            }
        })",
                      QUrl());
    std::unique_ptr<QObject> object(component.create());
    ASSERT_TRUE(object) << component.errorString().toStdString();
    EXPECT_EQ(object->property("phase").toString(), "idle");
    EXPECT_FALSE(object->property("hasSources").toBool());

    // An untyped parameter of a QML function is a QVariant, so the address has to be passed as one
    // for the call to match.
    QMetaObject::invokeMethod(object.get(), "add", Q_ARG(QVariant, server.url("/a.m3u").toString()));
    // `answer` is undefined until then() runs its function, and an undefined value reads here as
    // an invalid QVariant, so isValid() marks the end of the add.
    ASSERT_TRUE(spinUntil([&] { return object->property("answer").isValid(); }));
    EXPECT_TRUE(object->property("answer").toMap().value("ok").toBool());
    EXPECT_EQ(object->property("phase").toString(), "loaded");
    EXPECT_TRUE(object->property("hasSources").toBool());
    EXPECT_EQ(object->property("entries").toInt(), 3);

    server.route("/a.m3u", HttpResponse::text("gone", 404));
    // With the saved copy in place, the failed reload would fall back to it and the phase would
    // stay at loaded.
    QFile::remove(snapshotFile(*link("A", "/a.m3u")));
    runTask(app.reload());
    EXPECT_EQ(object->property("phase").toString(), "error");
}

TEST_F(AppControllerTest, DestroyingTheControllerWhileLoadsRunIsSafe)
{
    server.route("/a.m3u", delayed(channelList(3), 200));
    server.route("/b.m3u", delayed(channelList(3), 200));
    storeSources({link("A", "/a.m3u")});
    AppController& app = make();
    runTask(app.init());
    auto ended = std::make_shared<std::atomic<bool>>(false);
    auto failed = std::make_shared<bool>(false);
    QCoro::Task<void> adding = noteEnd(app.addSource(link("B", "/b.m3u")), ended, failed);
    ASSERT_TRUE(spinUntil([&] { return server.requestCount("/a.m3u") == 1; }));
    // A's request is out but its answer is held back for 200 ms, and the add of B has not ended.
    // That add must still come to an end without its controller, or whoever awaits it would wait
    // for ever.
    controller.reset();
    EXPECT_TRUE(spinUntil([&] { return ended->load(); }));
    // Let the loads wind down.
    spinUntil([] { return false; }, 400ms);
}

namespace {

// A store whose "sources" could not be read at start (a locked keyring): it shows none and would
// take any write, so only the controller's own care keeps what it holds.
class LockedSourcesStore final : public KeyValueStore {
public:
    // Hides only the "sources" key from reading; other keys behave as usual. Clearing it makes the
    // stored list visible again, as if the keyring had been opened.
    bool locked = true;
    // Counts both writes and removals of "sources", before they are carried out and whether or not
    // the store is locked.
    int sourceWrites = 0;
    MemoryStore values;

    std::optional<QString> getString(const QString& key) const override
    {
        if (locked && key == QStringLiteral("sources")) return std::nullopt;
        return values.getString(key);
    }
    // Key and value are taken by value because a coroutine may go on after the caller's arguments
    // are gone. The write goes through even while locked, so a careless one would really replace
    // the hidden list.
    QCoro::Task<void> setString(QString key, QString value) override
    {
        if (key == QStringLiteral("sources")) ++sourceWrites;
        QCoro::Task<void> writing = values.setString(key, value);
        co_await std::move(writing);
    }
    QCoro::Task<void> remove(QString key) override
    {
        if (key == QStringLiteral("sources")) ++sourceWrites;
        QCoro::Task<void> removing = values.remove(key);
        co_await std::move(removing);
    }
    // Tells a value that could not be read from one that was never stored; getString() gives
    // nullopt for both.
    bool valueKnown(const QString& key) const override
    {
        return !(locked && key == QStringLiteral("sources"));
    }
    // Nothing is fetched again, since `values` has held the data all along; the answer only says
    // whether the lock is off.
    QCoro::Task<bool> readAgain() override { co_return !locked; }
};

QStringList idsOf(const QList<PlaylistSourcePtr>& sources)
{
    QStringList ids;
    for (const PlaylistSourcePtr& source : sources)
        ids.append(source->id());
    return ids;
}

} // namespace

TEST_F(AppControllerTest, SourcesThatCouldNotBeReadAreNeverWrittenOver)
{
    for (const char* path : {"/a.m3u", "/b.m3u", "/c.m3u"})
        server.route(path, HttpResponse::text(channelList(3)));
    auto locked = std::make_shared<LockedSourcesStore>();
    // Written straight into `values`, which does not raise `sourceWrites`, so the count of 0
    // further down speaks for the controller alone.
    runTask(locked->values.setString(
        QStringLiteral("sources"),
        QString::fromUtf8(encodeSourceList({link("A", "/a.m3u"), link("B", "/b.m3u")}))));
    store = locked;
    AppController& app = make();
    runTask(app.init());
    EXPECT_TRUE(app.sourcesUnreadable());
    EXPECT_TRUE(app.sources().isEmpty());

    // The add is refused before its download, as the request count shows, while the removal
    // returns without an exception. Neither may write: the controller sees an empty list, and
    // saving it would wipe out A and B.
    EXPECT_THROW(runTask(app.addSource(link("C", "/c.m3u"))), SourcesUnreadableError);
    EXPECT_EQ(server.requestCount("/c.m3u"), 0);
    runTask(app.removeSource(QStringLiteral("A")));
    EXPECT_FALSE(runTask(app.readSourcesAgain()));
    EXPECT_EQ(locked->sourceWrites, 0);

    locked->locked = false;
    // No separate read is needed once the lock is off: the add reads the sources again by itself,
    // finds A and B, and puts C after them. The list in memory and the stored one must then agree.
    runTask(app.addSource(link("C", "/c.m3u")));
    EXPECT_FALSE(app.sourcesUnreadable());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(idsOf(app.sources()), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(idsOf(readStoredSources(*locked)), (QStringList{"A", "B", "C"}));
}
