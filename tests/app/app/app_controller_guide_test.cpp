/*
 * Exercises how the controller finds, shows, refreshes and gives up a programme guide, and how it
 * regroups a panel's list by the panel's categories. A test first sets up the server routes,
 * store, cache and loader, then builds the controller with make(), runs init() and adds a source.
 * Guides are told apart by their programme titles. Where the state during a download matters, the
 * loader is held, the state is checked while it waits, and release() lets it go on.
 */
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>
#include <QUrlQuery>

#include <chrono>

#include "core/models/catalog.h"
#include "tests/support/app_controller_fixture.h"

using namespace std::chrono_literals;

namespace {

// Hours convert to minutes without loss, so callers may pass 10h as well as -30min.
EpgTime at(const QDateTime& time, std::chrono::minutes offset)
{
    return EpgTime::fromDateTime(time) + offset;
}

// A guide of one channel with one programme from `start` to `stop`.
EpgGuidePtr guideWith(const QString& channel, const QString& title, EpgTime start, EpgTime stop)
{
    // The one text serves as the channel's id, in its list of names and as the key of its
    // programmes, so a playlist entry can match by id or by name.
    EpgProgrammeLists lists{
        {channel, {Programme{start, stop, title, std::nullopt, std::nullopt, std::nullopt}}}};
    return std::make_shared<const EpgGuide>(QList<EpgChannel>{EpgChannel{channel, {channel}, std::nullopt}},
                                            std::move(lists));
}

// Sorted, so that comparisons do not depend on the order in which the guide gives its ids. A null
// guide yields an empty list, the same as a guide without programmes; tests that care about the
// difference check the pointer as well.
QStringList titlesOf(const EpgGuidePtr& guide)
{
    QStringList titles;
    if (!guide) return titles;
    for (const QString& id : guide->programmeIds())
        for (const Programme& programme : guide->programmesFor(id))
            titles.append(programme.title);
    titles.sort();
    return titles;
}

// A guide loader that fails with a failure of its own kind.
class BrokenEpgLoader final : public EpgLoader {
public:
    // The co_return after the throw is never reached, but its presence makes the function a
    // coroutine. The exception is then stored in the task and comes out where the task is awaited,
    // instead of being thrown by the call itself.
    QCoro::Task<EpgGuidePtr> load(QList<QUrl>, EpgFilter) override
    {
        throw std::runtime_error("fallo inesperado en http://u:p@guide.test/x");
        co_return EpgGuidePtr();
    }
};

// The real categories loader, noting when each of its fetches has ended.
class ObservedCategoriesLoader final : public HttpXtreamCategoriesLoader {
public:
    using HttpXtreamCategoriesLoader::HttpXtreamCategoriesLoader;
    // Raised by a scope guard, so a fetch counts whether it ends with a result or with an
    // exception. The guard runs when the coroutine's locals are destroyed, which is before the
    // awaiting code resumes: a count of 1 does not yet mean that the controller has dealt with the
    // outcome.
    int ended = 0;

    QCoro::Task<XtreamCategories> load(XtreamApi api) override
    {
        const auto done = qScopeGuard([this] { ++ended; });
        QCoro::Task<XtreamCategories> loading = HttpXtreamCategoriesLoader::load(api);
        co_return co_await std::move(loading);
    }
    QCoro::Task<XtreamLoadOutcome> loadAndApply(XtreamApi api, XtreamFollowUp followUp) override
    {
        const auto done = qScopeGuard([this] { ++ended; });
        QCoro::Task<XtreamLoadOutcome> loading = HttpXtreamCategoriesLoader::loadAndApply(api, followUp);
        co_return co_await std::move(loading);
    }
};

class AppControllerGuideTest : public AppControllerTest {
protected:
    QString guideUrl() const { return server.url("/guide.xml").toString(); }

    // A link source with its own guide link.
    PlaylistSourcePtr withGuide(const QString& id, const QString& listPath) const
    {
        return std::make_shared<M3uUrlSource>(id, QStringLiteral("Lista ") + id,
                                              server.url(listPath).toString(), guideUrl());
    }

    // Adds the source and waits for its guide load to settle.
    void addAndSettle(const PlaylistSourcePtr& source)
    {
        runTask(controller->addSource(source));
        ASSERT_TRUE(guideSettled());
    }

    // The phase alone is not enough: a guide made from the names or taken from the cache is
    // already ready while the download behind it still runs, so the refreshing flag must be down
    // too. Unavailable and error also count as settled.
    bool guideSettled()
    {
        return spinUntil([&] {
            const EpgPhase phase = controller->epgPhase();
            return phase != EpgPhase::idle && phase != EpgPhase::loading && !controller->epgRefreshing();
        });
    }

    // The age is counted back from the fixture's clock: 5h gives a fetch time 18000 s earlier, and
    // a negative age gives one in the future, so -2h lands 7200 s later. The programme runs from
    // half an hour ago to ten hours ahead and so covers the present.
    EpgSnapshot cachedAgo(std::chrono::hours age, const QStringList& urls, const QString& title = "Guardado")
    {
        const QDateTime fetched = clock.addSecs(-std::chrono::seconds(age).count()).toUTC();
        return EpgSnapshot(guideWith("news0", title, at(clock, -30min), at(clock, 10h)), fetched, urls);
    }
};

} // namespace

// A name that begins with a time becomes an event: "20:30: Boxeo Final" gives the title "Boxeo
// Final", while "Noticias" gives nothing. When no name holds an event there is no guide object at
// all and the phase is unavailable. In neither case may the loader be called, as there is no link
// to load.
TEST_F(AppControllerGuideTest, WithoutGuideLinksTheChannelNamesMakeTheGuide)
{
    const struct {
        const char* name;
        QByteArray list;
        EpgPhase phase;
        bool derived;
    } cases[] = {
        {"events in names",
         "#EXTM3U\n#EXTINF:-1,20:30: Boxeo "
         "Final\nhttp://127.0.0.1:9/ch/1.ts\n#EXTINF:-1,Noticias\nhttp://127.0.0.1:9/ch/2.ts\n",
         EpgPhase::ready, true},
        {"no events", channelList(3), EpgPhase::unavailable, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store keeps the source added by the previous case out of the next controller,
        // which would otherwise start with it.
        store = std::make_shared<MemoryStore>();
        server.route("/list.m3u", HttpResponse::text(c.list));
        make();
        runTask(controller->init());
        addAndSettle(link(QStringLiteral("S%1").arg(int(c.phase)), "/list.m3u"));
        EXPECT_EQ(controller->epgPhase(), c.phase);
        EXPECT_EQ(controller->guideDerived(), c.derived);
        EXPECT_EQ(bool(controller->guide()), c.derived);
        if (c.derived) {
            EXPECT_EQ(titlesOf(controller->guide()), QStringList({"Boxeo Final"}));
        }
        EXPECT_TRUE(epgLoader->calls.isEmpty());
    }
}

// The first download of a guide may take minutes: the events the names announce show meanwhile,
// marked as refreshing, and stay when the download fails.
TEST_F(AppControllerGuideTest, TheNamesGuideShowsWhileTheFirstDownloadRuns)
{
    // Neither entry has a tvg-id, so the downloaded guide can match its channel only by the name
    // "News 0".
    const QByteArray list = "#EXTM3U\n#EXTINF:-1,20:30: Boxeo Final\nhttp://127.0.0.1:9/ch/1.ts\n"
                            "#EXTINF:-1,News 0\nhttp://127.0.0.1:9/ch/2.ts\n";
    server.route("/n.m3u", HttpResponse::text(list));
    for (const bool fails : {false, true}) {
        SCOPED_TRACE(fails ? "the download fails" : "the download ends");
        store = std::make_shared<MemoryStore>();
        epgCache = std::make_shared<MemoryEpgCache>();
        epgLoader = std::make_shared<FakeEpgLoader>();
        if (fails)
            epgLoader->fail(QStringLiteral("sin guía"));
        else
            epgLoader->answer(guideWith("News 0", "Nuevo", at(clock, -10min), at(clock, 50min)));
        // Held before the controller exists, so the download cannot end before the state in
        // between has been checked.
        epgLoader->hold();
        make();
        runTask(controller->init());
        runTask(controller->addSource(withGuide(fails ? "F" : "N", "/n.m3u")));
        ASSERT_TRUE(spinUntil([&] { return epgLoader->waiting() == 1; }));
        EXPECT_EQ(controller->epgPhase(), EpgPhase::ready);
        EXPECT_TRUE(controller->epgRefreshing());
        EXPECT_TRUE(controller->guideDerived());
        EXPECT_EQ(titlesOf(controller->guide()), QStringList({"Boxeo Final"}));
        epgLoader->release();
        ASSERT_TRUE(spinUntil([&] { return !controller->epgRefreshing(); }));
        EXPECT_EQ(controller->epgPhase(), EpgPhase::ready);
        // The downloaded guide joins the events from the names instead of taking their place.
        // After a failure those events remain alone, and the phase is ready in both cases.
        EXPECT_EQ(titlesOf(controller->guide()),
                  fails ? QStringList({"Boxeo Final"}) : QStringList({"Boxeo Final", "Nuevo"}));
    }
}

// Five hours is under the limit of six and brings no download; seven is over it. A fetch time two
// hours ahead of the clock gives a negative age, which a plain comparison with six hours would
// take for fresh, so it has to count as outdated as well.
TEST_F(AppControllerGuideTest, ACachedGuideIsShownAndRefreshedAfterSixHours)
{
    server.route("/a.m3u", HttpResponse::text(channelList(3, "News")));
    const PlaylistSourcePtr source = withGuide("A", "/a.m3u");
    const struct {
        const char* name;
        std::chrono::hours age;
        bool refreshed;
    } cases[] = {
        {"5 hours old", 5h, false},
        {"7 hours old", 7h, true},
        {"fetched in the future", -2h, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store = std::make_shared<MemoryStore>();
        epgCache = std::make_shared<MemoryEpgCache>();
        epgLoader = std::make_shared<FakeEpgLoader>();
        epgCache->snapshots.insert("A", cachedAgo(c.age, {guideUrl()}));
        epgLoader->answer(guideWith("news0", "Nuevo", at(clock, -10min), at(clock, 50min)));
        epgLoader->hold();
        make();
        runTask(controller->init());
        runTask(controller->addSource(source));
        ASSERT_TRUE(spinUntil([&] { return controller->epgPhase() == EpgPhase::ready; }));
        EXPECT_EQ(titlesOf(controller->guide()), QStringList({"Guardado"}));
        if (!c.refreshed) {
            EXPECT_FALSE(controller->epgRefreshing());
            EXPECT_TRUE(epgLoader->calls.isEmpty());
            continue;
        }
        ASSERT_TRUE(spinUntil([&] { return epgLoader->waiting() == 1; }));
        EXPECT_TRUE(controller->epgRefreshing());
        epgLoader->release();
        ASSERT_TRUE(spinUntil([&] { return !controller->epgRefreshing(); }));
        // A new download replaces the cached guide completely; it is not merged with it, as it is
        // with events taken from the names.
        EXPECT_EQ(titlesOf(controller->guide()), QStringList({"Nuevo"}));
        EXPECT_EQ(controller->epgPhase(), EpgPhase::ready);
        // Waited for separately, since the save to the cache may end after the refreshing flag has
        // gone down.
        ASSERT_TRUE(spinUntil([&] { return epgCache->writes == 1; }));
        const auto saved = epgCache->snapshots.constFind("A");
        ASSERT_NE(saved, epgCache->snapshots.constEnd());
        EXPECT_EQ(titlesOf(saved->guide()), QStringList({"Nuevo"}));
        EXPECT_TRUE(saved->matches({guideUrl()}));
    }
}

// One hour is well within the six-hour limit, so age cannot be what causes the download; only the
// different link can. The old entry must be removed from the cache and not just passed over, which
// the removal count shows.
TEST_F(AppControllerGuideTest, AGuideCachedForOtherLinksIsDeletedAndDownloadedAgain)
{
    server.route("/a.m3u", HttpResponse::text(channelList(3, "News")));
    epgCache->snapshots.insert("A", cachedAgo(1h, {"http://elsewhere.test/guide.xml"}));
    epgLoader->answer(guideWith("news0", "Nuevo", at(clock, -10min), at(clock, 50min)));
    make();
    runTask(controller->init());
    addAndSettle(withGuide("A", "/a.m3u"));
    EXPECT_EQ(epgCache->removals, 1);
    ASSERT_EQ(epgLoader->calls.size(), 1);
    EXPECT_EQ(epgLoader->calls.first().uris, QList<QUrl>({QUrl(guideUrl())}));
    EXPECT_EQ(titlesOf(controller->guide()), QStringList({"Nuevo"}));
}

TEST_F(AppControllerGuideTest, AFailedReloadKeepsTheShownGuide)
{
    server.route("/a.m3u", HttpResponse::text(channelList(3, "News")));
    epgLoader->answer(guideWith("news0", "Nuevo", at(clock, -10min), at(clock, 50min)));
    make();
    runTask(controller->init());
    addAndSettle(withGuide("A", "/a.m3u"));
    ASSERT_EQ(controller->epgPhase(), EpgPhase::ready);

    epgLoader->fail("sin conexión");
    epgLoader->hold();
    // A QCoro task starts running at the call, so the reload is already under way while the loop
    // below spins. The task is kept and awaited only after the release, since awaiting it here
    // would block on the held loader.
    QCoro::Task<void> reloading = controller->reloadEpg();
    ASSERT_TRUE(spinUntil([&] { return epgLoader->waiting() == 1; }));
    EXPECT_TRUE(controller->epgRefreshing());
    EXPECT_EQ(controller->epgPhase(), EpgPhase::ready);
    epgLoader->release();
    // runTask() passes on an exception from the task, so this also checks that a failed reload
    // ends normally for its caller.
    runTask(std::move(reloading));
    EXPECT_FALSE(controller->epgRefreshing());
    EXPECT_EQ(controller->epgPhase(), EpgPhase::ready);
    EXPECT_EQ(titlesOf(controller->guide()), QStringList({"Nuevo"}));
}

// The origin of the guide decides the outcome, not the kind of failure: a guide link of the
// source's own ends in error, the panel's guide in unavailable. The cases with another kind of
// failure repeat this with a plain std::runtime_error. If that left the phase at loading,
// guideSettled() would time out.
TEST_F(AppControllerGuideTest, FailedDownloadsEndUnavailableOrInError)
{
    const QString panelLink = server.url("/get.php?username=u&password=p&type=m3u").toString();
    const struct {
        const char* name;
        PlaylistSourcePtr source;
        bool otherKind;
        EpgPhase phase;
    } cases[] = {
        {"the panel's guide of a link",
         std::make_shared<M3uUrlSource>("P", "Panel", panelLink, std::nullopt, false, true), false,
         EpgPhase::unavailable},
        {"its own guide link", withGuide("G", "/a.m3u"), false, EpgPhase::error},
        {"the panel's guide, another kind of failure",
         std::make_shared<M3uUrlSource>("P", "Panel", panelLink, std::nullopt, false, true), true,
         EpgPhase::unavailable},
        {"its own guide link, another kind of failure", withGuide("G", "/a.m3u"), true, EpgPhase::error},
    };
    server.route("/a.m3u", HttpResponse::text(channelList(3, "News")));
    server.route("/get.php", HttpResponse::text(channelList(3, "News")));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        store = std::make_shared<MemoryStore>();
        epgLoader = std::make_shared<FakeEpgLoader>();
        epgLoader->fail("no se pudo descargar");
        // Collected after the new loader is set, so that the fixture's current objects are used;
        // the broken loader then takes its place in this case only.
        AppControllerServices s = services();
        if (c.otherKind) s.epgLoader = std::make_shared<BrokenEpgLoader>();
        make(std::move(s));
        runTask(controller->init());
        addAndSettle(c.source);
        EXPECT_EQ(controller->epgPhase(), c.phase);
        EXPECT_FALSE(controller->guide());
        EXPECT_FALSE(controller->epgRefreshing());
    }
}

// B has no guide link and its names announce no events, so it ends as unavailable. Any guide seen
// after the switch could therefore come only from A.
TEST_F(AppControllerGuideTest, ASourceSwitchDropsTheRunningDownload)
{
    server.route("/a.m3u", HttpResponse::text(channelList(3, "News")));
    server.route("/b.m3u", HttpResponse::text(channelList(2, "Sport")));
    epgLoader->answer(guideWith("news0", "Viejo", at(clock, -10min), at(clock, 50min)));
    make();
    runTask(controller->init());
    runTask(controller->addSource(link("B", "/b.m3u")));
    ASSERT_TRUE(guideSettled());
    epgLoader->hold();
    runTask(controller->addSource(withGuide("A", "/a.m3u")));
    ASSERT_TRUE(spinUntil([&] { return epgLoader->waiting() == 1; }));
    EXPECT_EQ(controller->epgPhase(), EpgPhase::loading);

    // The switch comes before the release, so A's answer arrives when A is no longer selected. It
    // must be neither shown nor written to the cache.
    runTask(controller->selectSource("B"));
    epgLoader->release();
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    ASSERT_TRUE(guideSettled());
    // A condition that never holds turns this into 100 ms of event processing, which gives a late
    // result the time to show up before the checks.
    spinUntil([] { return false; }, 100ms);
    EXPECT_EQ(controller->selectedSourceId(), "B");
    EXPECT_EQ(controller->epgPhase(), EpgPhase::unavailable);
    EXPECT_FALSE(controller->guide());
    EXPECT_EQ(epgCache->writes, 0);
}

// Names are reduced before they go into the filter: "Canal Uno" becomes "canaluno" and "Uno HD"
// becomes "uno", without its quality mark. The second channel has neither a tvg-id nor a tvg-name,
// so it adds only "canaldos". Lite mode leaves the movie out of both sets and narrows the time
// window from 3 h back and 48 h ahead to 1 h back and 8 h ahead.
TEST_F(AppControllerGuideTest, TheDownloadFilterFollowsLiteMode)
{
    // Two live channels and a movie.
    const QByteArray list =
        "#EXTM3U\n"
        "#EXTINF:-1 tvg-id=\"one.tv\" tvg-name=\"Uno HD\",Canal Uno\nhttp://127.0.0.1:9/ch/1.ts\n"
        "#EXTINF:-1,Canal Dos\nhttp://127.0.0.1:9/ch/2.ts\n"
        "#EXTINF:-1 tvg-id=\"film\",Pelicula\nhttp://127.0.0.1:9/movie/u/p/3.mp4\n";
    server.route("/a.m3u", HttpResponse::text(list));
    const struct {
        bool lite;
        std::chrono::hours back, ahead;
        QSet<QString> ids, names;
    } cases[] = {
        {true, 1h, 8h, {"one.tv"}, {"canaluno", "uno", "canaldos"}},
        {false, 3h, 48h, {"one.tv", "film"}, {"canaluno", "uno", "canaldos", "pelicula"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lite ? "lite" : "normal");
        store = std::make_shared<MemoryStore>();
        epgLoader = std::make_shared<FakeEpgLoader>();
        AppControllerServices s = services();
        s.lite = c.lite;
        make(std::move(s));
        runTask(controller->init());
        addAndSettle(withGuide("A", "/a.m3u"));
        ASSERT_EQ(epgLoader->calls.size(), 1);
        const EpgFilter& filter = epgLoader->calls.first().filter;
        // Exact equality works because the window is reckoned from the fixture's clock; two
        // readings of the system clock would differ by some milliseconds.
        EXPECT_EQ(filter.from, at(clock, -c.back));
        EXPECT_EQ(filter.to, at(clock, c.ahead));
        EXPECT_EQ(filter.ids, c.ids);
        EXPECT_EQ(filter.names, c.names);
    }
}

// Offers a panel whose list puts all entries in "News" while its categories place one of them
// elsewhere, so a regrouped list can be told from the list as downloaded.
class AppControllerCategoriesTest : public AppControllerTest {
protected:
    // Created once per test and reused when make() builds a second controller, so its count of
    // ended fetches runs on across controllers.
    std::shared_ptr<ObservedCategoriesLoader> categoriesLoader = std::make_shared<ObservedCategoriesLoader>(
        XtreamFetchLimits{std::chrono::milliseconds(1000), std::chrono::milliseconds(2000),
                          std::chrono::milliseconds(1000), std::chrono::milliseconds(10)});

    AppControllerServices services() override
    {
        AppControllerServices s = AppControllerTest::services();
        s.categoriesLoader = categoriesLoader;
        return s;
    }

    // The list's entry ending in /101.ts and the panel's stream 101 share their number and name,
    // which lets the category reach the right entry. A request without an action asks for the
    // account and is told that it is active. An action not handled here gets an empty array, a
    // valid answer that adds nothing.
    void SetUp() override
    {
        // Stream 101 belongs to the panel's category "Deportes"; 102 and 103 to none.
        const QByteArray base = server.url("/live/user/secret/").toString().toUtf8();
        QByteArray list = "#EXTM3U\n";
        for (const QByteArray id : {"101", "102", "103"})
            list += "#EXTINF:-1 group-title=\"News\",Canal " + id + "\n" + base + id + ".ts\n";
        server.route("/get.php", HttpResponse::text(list));
        server.route("/player_api.php", [](const HttpRequest& request) {
            const QString action = QUrlQuery(request.url()).queryItemValue("action");
            if (action.isEmpty()) return HttpResponse::text(R"({"user_info":{"auth":1,"status":"Active"}})");
            if (action == "get_live_categories")
                return HttpResponse::text(R"([{"category_id":"1","category_name":"Deportes"}])");
            if (action == "get_live_streams")
                return HttpResponse::text(R"([{"stream_id":101,"name":"Canal 101","category_id":"1"}])");
            return HttpResponse::text("[]");
        });
    }

    PlaylistSourcePtr panel() const
    {
        return std::make_shared<XtreamSource>("X", "Panel", server.url("/").toString(), "user", "secret");
    }

    // The account request names no action and is left out, as are downloads of the list itself.
    // What remains are the requests a cached set of categories should save.
    int categoryRequests() const
    {
        int count = 0;
        for (const HttpRequest& request : server.requests())
            if (QUrlQuery(request.url()).hasQueryItem("action")) ++count;
        return count;
    }

    // Keeps the playlist's order and writes "-" for an entry without a group, so the position in
    // the result tells which entry was moved.
    QStringList groups() const
    {
        QStringList names;
        for (const ChannelPtr& entry : controller->playlist()->channels())
            names.append(entry->group().value_or("-"));
        return names;
    }
};

TEST_F(AppControllerCategoriesTest, APanelListIsRegroupedOnceAndTheCategoriesComeFromTheCacheNextTime)
{
    make();
    runTask(controller->init());
    runTask(controller->addSource(panel()));
    // The add ends with the list as it was downloaded; the categories arrive afterwards and
    // regroup the list that is already shown.
    EXPECT_FALSE(controller->categories());
    ASSERT_TRUE(spinUntil([&] { return controller->categories().has_value(); }));
    EXPECT_EQ(groups(), QStringList({"Deportes", "News", "News"}));
    EXPECT_EQ(controller->playlist()->categoryOrder().first(), "Deportes");
    const int fetched = categoryRequests();
    EXPECT_GT(fetched, 0);
    // The second controller has only what the first one saved. It must arrive at the same groups
    // without asking the panel for categories, so the request count has to stay where it was.
    controller.reset();

    make();
    runTask(controller->init());
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    ASSERT_TRUE(spinUntil([&] { return controller->categories().has_value(); }));
    EXPECT_EQ(groups(), QStringList({"Deportes", "News", "News"}));
    EXPECT_EQ(categoryRequests(), fetched);
}

// The account answer stays good, so the fetch gets past it and fails on the requests that name an
// action.
TEST_F(AppControllerCategoriesTest, AFailedFetchLeavesTheListUngroupedAndCachesNothing)
{
    server.route("/player_api.php", [](const HttpRequest& request) {
        if (!QUrlQuery(request.url()).hasQueryItem("action"))
            return HttpResponse::text(R"({"user_info":{"auth":1,"status":"Active"}})");
        return HttpResponse::text("down", 500);
    });
    make();
    runTask(controller->init());
    runTask(controller->addSource(panel()));
    ASSERT_TRUE(spinUntil([&] { return categoriesLoader->ended == 1; }));
    // The count rises just before the controller receives the outcome. Without this extra time the
    // checks below could pass simply because nothing had been handled yet.
    spinUntil([] { return false; }, 100ms);
    EXPECT_FALSE(controller->categories());
    EXPECT_EQ(groups(), QStringList({"News", "News", "News"}));
    EXPECT_TRUE(QDir(path("categories")).entryList(QDir::Files).isEmpty());
}

// The offers come one at a time: that of the panel's guide stays empty until the one for the
// complete list has been answered. Declining is not final, as acceptCompleteList() still works
// after keepBasicList() and fetches the list again with the type m3u_plus instead of m3u.
TEST_F(AppControllerGuideTest, TheAnswersToTheOffersOfAPanelLink)
{
    server.route("/get.php", HttpResponse::text(channelList(3, "News")));
    const QString basic = server.url("/get.php?username=u&password=p&type=m3u").toString();
    make();
    runTask(controller->init());
    addAndSettle(std::make_shared<M3uUrlSource>("P", "Panel", basic));
    EXPECT_EQ(controller->completeListSourceId(), "P");
    EXPECT_EQ(controller->panelGuideSourceId(), "");

    // Keeping the basic list: no reload, and the guide offer comes next.
    runTask(controller->keepBasicList("P"));
    EXPECT_EQ(server.requestCount("/get.php"), 1);
    EXPECT_EQ(controller->completeListSourceId(), "");
    EXPECT_EQ(controller->panelGuideSourceId(), "P");

    // Accepting the panel's guide loads it at once.
    runTask(controller->acceptPanelGuide("P"));
    ASSERT_TRUE(spinUntil([&] { return epgLoader->calls.size() == 1; }));
    EXPECT_EQ(epgLoader->calls.first().uris.first().path(), "/xmltv.php");
    EXPECT_EQ(controller->panelGuideSourceId(), "");
    EXPECT_TRUE(store->getString("sources")->contains("\"panelGuide\":true"));

    // The complete list is downloaded when accepted.
    runTask(controller->acceptCompleteList("P"));
    ASSERT_TRUE(spinUntil([&] { return server.requestCount("/get.php") == 2; }));
    ASSERT_TRUE(settled(PlaylistPhase::loaded));
    EXPECT_EQ(QUrlQuery(server.requests().last().url()).queryItemValue("type"), "m3u_plus");
}
