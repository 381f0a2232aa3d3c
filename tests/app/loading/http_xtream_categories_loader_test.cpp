/*
 * Drives the categories loader over HTTP against a panel on the loopback interface, and checks
 * both what it maps and what it asks for. A test first sets the panel's answers, then runs a load
 * to its end, then probes the result with known stream ids and titles. The server's record of
 * requests is the second witness: a retry shows there as a repeated action. The last tests also
 * put a playlist snapshot on disk before the load, and check afterwards whether the snapshot and
 * the categories cache were written or left alone.
 */
#include "app/loading/http_xtream_categories_loader.h"

#include "app/loading/xtream_categories_cache.h"
#include "core/snapshots/legacy_playlist_snapshot.h"
#include "core/snapshots/playlist_snapshot_cache.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/run_task.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/temp_dir.h"

#include <QElapsedTimer>
#include <QMutex>
#include <QUrlQuery>
#include <gtest/gtest.h>

#include <functional>
#include <map>

using namespace std::chrono_literals;

namespace {

// Limits no busy machine reaches, but a quick retry: the cases that are not about time.
const XtreamFetchLimits categoryLimits{
    .connectTimeout = 30000ms, .responseTimeout = 30000ms, .idleTimeout = 30000ms, .retryPause = 10ms};
// Quick limits for the case about them; each of its answers stays well clear of the others.
const char* const sixActions[] = {"get_live_categories", "get_vod_categories", "get_series_categories",
                                  "get_live_streams",    "get_vod_streams",    "get_series"};

// An Xtream panel on the loopback server. Every action has a good answer by default; a test
// replaces the answer of an action, possibly per attempt (1, 2, ...).
class FakePanel {
public:
    using Answer = std::function<HttpResponse(int attempt)>;

    // The default ids are tied together: streams 101 and 102 point at categories 1 and 2, film 201
    // at 10 and series 301 at 20. A test that replaces one list has to keep these ids if its kind
    // should still map.
    FakePanel()
    {
        const std::map<QString, QByteArray> lists{
            {"get_live_categories", R"([{"category_id":"1","category_name":"News"},)"
                                    R"({"category_id":2,"category_name":"Sport"}])"},
            {"get_vod_categories", R"([{"category_id":"10","category_name":"Drama"}])"},
            {"get_series_categories", R"([{"category_id":"20","category_name":"Crime"}])"},
            {"get_live_streams", R"([{"stream_id":101,"name":"One","category_id":"1"},)"
                                 R"({"stream_id":"102","name":"Two","category_id":2}])"},
            {"get_vod_streams", R"([{"stream_id":201,"name":"Film","category_id":"10","rating":"7.8"}])"},
            {"get_series", R"([{"series_id":301,"name":"Dark","category_id":"20"}])"},
        };
        for (const auto& [action, body] : lists)
            set(action, HttpResponse::text(body));
        // The handler holds this, so the panel has to stay at one address for as long as the
        // server can call it.
        server.route("/player_api.php", [this](const HttpRequest& request) { return answer(request); });
    }

    void set(const QString& action, Answer answer)
    {
        // answer() holds this same non-recursive mutex while it runs an Answer, so an Answer must
        // not call set() or it would block itself.
        const QMutexLocker locker(&mutex);
        // Replacing an answer leaves the attempt count as it is: after one request, the new
        // function is first called with 2.
        answers[action] = std::move(answer);
    }
    void set(const QString& action, const HttpResponse& fixed)
    {
        set(action, [fixed](int) { return fixed; });
    }
    // Replaces just the six known actions; any other action still gets the 404 of answer().
    void setAll(const HttpResponse& fixed)
    {
        for (const char* action : sixActions)
            set(QString::fromLatin1(action), fixed);
    }

    XtreamApi api() const
    {
        return XtreamApi(QStringLiteral("http://127.0.0.1:%1").arg(server.port()), QStringLiteral("user"),
                         QStringLiteral("secret"));
    }

    // One entry per request in the order the server recorded them, duplicates included, so tests
    // can compare the whole sequence or count the attempts of one action.
    QStringList actionsAsked() const
    {
        QStringList actions;
        for (const HttpRequest& request : server.requests())
            actions << QUrlQuery(request.url()).queryItemValue(QStringLiteral("action"));
        return actions;
    }

    LoopbackHttpServer server;

private:
    // Picks the answer by the action in the query and hands it the attempt number, counted
    // separately for each action. An unknown action gets a 404 and is not counted.
    HttpResponse answer(const HttpRequest& request)
    {
        const QString action = QUrlQuery(request.url()).queryItemValue(QStringLiteral("action"));
        const QMutexLocker locker(&mutex);
        const auto found = answers.find(action);
        if (found == answers.end()) return HttpResponse::text("no such action", 404);
        // The map creates a missing counter as 0 and the increment comes before the call, so the
        // first request of an action sees attempt 1.
        return found->second(++attempts[action]);
    }

    QMutex mutex;
    std::map<QString, Answer> answers;
    std::map<QString, int> attempts;
};

// Series are looked up by title without an id, live and movie entries by id with an empty title,
// so idOrTitle means a title for series alone. Each call has its own memo, so no lookup can draw
// on an earlier one.
std::optional<QString> categoryOf(const XtreamCategories& categories, ContentKind kind,
                                  const QString& idOrTitle)
{
    XtreamCategories::CategoryMemo memo;
    if (kind == ContentKind::series) return categories.categoryFor(idOrTitle, kind, std::nullopt, memo);
    return categories.categoryFor(QString(), kind, idOrTitle, memo);
}

// Which kinds got categories: "live", "movie", "series" joined by blanks.
QString mappedKinds(const XtreamCategories& categories)
{
    // One known entry stands for each kind, and the order is fixed so that tests can compare a
    // plain string: "movie series" says that live, and nothing else, got no category.
    QStringList kinds;
    if (categoryOf(categories, ContentKind::live, "101")) kinds << "live";
    if (categoryOf(categories, ContentKind::movie, "201")) kinds << "movie";
    if (categoryOf(categories, ContentKind::series, "Dark")) kinds << "series";
    return kinds.join(' ');
}

// Turns the expected exception into its message. A load that succeeds returns a text no test
// expects, so the comparison fails visibly; an exception of another type passes through to the
// test.
QString failureOf(HttpXtreamCategoriesLoader& loader, const XtreamApi& api)
{
    try {
        runTask(loader.load(api));
    } catch (const XtreamCategoriesException& error) {
        return error.message();
    }
    return QStringLiteral("(no failure)");
}

TEST(HttpXtreamCategoriesLoaderTest, ReadsTheSixListsInOrderAndMapsEveryKind)
{
    FakePanel panel;
    // Streamed in small gzip-compressed chunks, and one body whose first chunks are blank.
    HttpResponse live = HttpResponse::text(R"([{"stream_id":101,"name":"One","category_id":"1"},)"
                                           R"({"stream_id":"102","name":"Two","category_id":2}])");
    live.gzip = live.chunkedEncoding = true;
    // Seven bytes are far less than one stream object, so the reader has to carry its state from
    // chunk to chunk.
    live.chunkSize = 7;
    panel.set("get_live_streams", live);
    HttpResponse vod =
        HttpResponse::text(" \r\n\t[{\"stream_id\":201,\"name\":\"Film\",\"category_id\":\"10\"}]");
    vod.chunkedEncoding = true;
    // With one byte per chunk, the four blanks before the bracket arrive as four chunks that hold
    // no JSON yet, and must not be taken for an empty or foreign body.
    vod.chunkSize = 1;
    panel.set("get_vod_streams", vod);

    HttpXtreamCategoriesLoader loader(categoryLimits);
    const XtreamCategories categories = runTask(loader.load(panel.api()));

    EXPECT_EQ(categoryOf(categories, ContentKind::live, "101"), "News");
    // Stream 102 gives its id as a string and its category as a number, stream 101 the other way
    // round. Both spellings have to lead to the same kind of key.
    EXPECT_EQ(categoryOf(categories, ContentKind::live, "102"), "Sport");
    EXPECT_EQ(categoryOf(categories, ContentKind::movie, "201"), "Drama");
    EXPECT_EQ(categoryOf(categories, ContentKind::series, "Dark"), "Crime");
    // The order follows the category lists as they are asked for, live, movies, then series, and
    // within a list the panel's own order.
    EXPECT_EQ(categories.order(), QStringList({"News", "Sport", "Drama", "Crime"}));

    QStringList expected;
    for (const char* action : sixActions)
        expected << action;
    // Comparing the whole sequence also proves that good answers are asked for once, with no
    // retry.
    EXPECT_EQ(panel.actionsAsked(), expected);
    for (const HttpRequest& request : panel.server.requests()) {
        EXPECT_EQ(request.header("user-agent"), "Vexilo/0.1");
        const QUrlQuery query(request.url());
        EXPECT_EQ(query.queryItemValue("username"), "user");
        EXPECT_EQ(query.queryItemValue("password"), "secret");
    }
}

TEST(HttpXtreamCategoriesLoaderTest, PanelThatRefusesEveryRequestDidNotAnswer)
{
    FakePanel panel;
    panel.setAll(HttpResponse::text("denied", 401));
    HttpXtreamCategoriesLoader loader(categoryLimits);

    // A 401 on the first action does not end the load: the other five are still tried, and only
    // then is the panel reported as not answering.
    EXPECT_EQ(failureOf(loader, panel.api()), "El panel no contestó.");
    // One attempt of each, in order: a refusal is not asked again.
    QStringList expected;
    for (const char* action : sixActions)
        expected << action;
    EXPECT_EQ(panel.actionsAsked(), expected);
}

// Links that look like a panel's where there is none: one request tells, and the address is
// not asked again while the program runs. No reply reports its error twice.
TEST(HttpXtreamCategoriesLoaderTest, AnAddressWithoutAPanelIsAskedOncePerStart)
{
    FakePanel panel;
    panel.setAll(HttpResponse::text("<html>Not Found</html>", 404));
    HttpXtreamCategoriesLoader loader(categoryLimits);
    // The capture has to begin before the first load, or what that load prints would escape the
    // check below.
    StderrCapture stderrText;
    EXPECT_EQ(failureOf(loader, panel.api()), "El panel no contestó.");
    // Unlike the 401 above, a 404 on the first action ends the load, so the other five are never
    // requested.
    EXPECT_EQ(panel.actionsAsked(), QStringList({"get_live_categories"}));
    // The same loader fails with the same message but without a request, which is why the count
    // below is still 1.
    EXPECT_EQ(failureOf(loader, panel.api()), "El panel no contestó.");
    EXPECT_EQ(panel.server.requests().size(), 1) << "asked again";
    EXPECT_FALSE(stderrText.text().contains(QLatin1String("must only be called once")));

    // A new start asks again.
    HttpXtreamCategoriesLoader nextStart(categoryLimits);
    EXPECT_EQ(failureOf(nextStart, panel.api()), "El panel no contestó.");
    // One request from each loader: what is remembered about an address belongs to the loader
    // object and is not shared with the next one.
    EXPECT_EQ(panel.server.requests().size(), 2);
}

TEST(HttpXtreamCategoriesLoaderTest, AServerFailureIsAskedAgainOnce)
{
    FakePanel panel;
    // A 503 counts as passing trouble: the second attempt brings the list, and the load ends as if
    // nothing had happened.
    panel.set("get_vod_categories", [](int attempt) {
        return attempt == 1 ? HttpResponse::text("busy", 503)
                            : HttpResponse::text(R"([{"category_id":"10","category_name":"Drama"}])");
    });
    HttpXtreamCategoriesLoader loader(categoryLimits);
    const XtreamCategories categories = runTask(loader.load(panel.api()));
    EXPECT_EQ(mappedKinds(categories), "live movie series");
    EXPECT_EQ(panel.actionsAsked().count("get_vod_categories"), 2);
}

TEST(HttpXtreamCategoriesLoaderTest, PanelWithoutKnownCategoryIdsHasNoCategories)
{
    FakePanel panel;
    // Every list is well formed, but 99, 98 and 97 are in none of the category lists, so no entry
    // maps. That gives a different message from a panel that does not answer.
    panel.set("get_live_streams", HttpResponse::text(R"([{"stream_id":101,"category_id":"99"}])"));
    panel.set("get_vod_streams", HttpResponse::text(R"([{"stream_id":201,"category_id":"98"}])"));
    panel.set("get_series", HttpResponse::text(R"([{"name":"Dark","category_id":"97"}])"));
    HttpXtreamCategoriesLoader loader(categoryLimits);

    EXPECT_EQ(failureOf(loader, panel.api()), "El panel no trae categorías.");
}

TEST(HttpXtreamCategoriesLoaderTest, BodyThatIsNotJsonFailsOnlyItsList)
{
    const QByteArray liveList = R"([{"stream_id":101,"category_id":"1"}])";
    // The cases fix where the line runs: leading blanks are accepted, and so is an object whose
    // values are the streams, while a 503 is a failure even if its body would have mapped.
    const struct {
        const char* what;
        HttpResponse answer;
        bool mapped;
    } cases[] = {
        {"HTML page", HttpResponse::text("<!DOCTYPE html><html>Login</html>"), false},
        {"HTML after blank lines", HttpResponse::text("\r\n\r\n  <html>{[</html>"), false},
        {"blank body", HttpResponse::text(" \n\t "), false},
        {"empty body", HttpResponse::text(""), false},
        {"error status with JSON", HttpResponse::text(liveList, 503), false},
        {"JSON after blank lines", HttpResponse::text("\n\n   " + liveList), true},
        {"object at the top", HttpResponse::text(R"({"0":{"stream_id":101,"category_id":"1"}})"), true},
    };
    // A new panel and loader for each case, so that neither attempt counts nor remembered
    // addresses carry over.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakePanel panel;
        HttpResponse answer = c.answer;
        // Sent byte by byte, so whether the body is JSON cannot be judged from the first chunk
        // alone.
        answer.chunkedEncoding = true;
        answer.chunkSize = 1;
        panel.set("get_live_streams", answer);
        HttpXtreamCategoriesLoader loader(categoryLimits);

        const XtreamCategories categories = runTask(loader.load(panel.api()));
        EXPECT_EQ(mappedKinds(categories), c.mapped ? "live movie series" : "movie series");
        // An unusable body is asked for a second time and then given up, which makes two requests;
        // a usable one needs one.
        EXPECT_EQ(panel.actionsAsked().count("get_live_streams"), c.mapped ? 1 : 2);
    }
}

TEST(HttpXtreamCategoriesLoaderTest, ElementNestedTooDeepIsSkippedAndTheRestOfTheListCounts)
{
    // 100,000 arrays deep inside one stream object (about 200 KB), then a stray brace, then the
    // stream that maps: the fetch neither crashes nor loses what follows.
    const QByteArray deep = "{\"stream_id\":9,\"x\":" + QByteArray(100000, '[') + QByteArray(100000, ']') + "}";
    FakePanel panel;
    HttpResponse answer = HttpResponse::text("[" + deep + "},{\"stream_id\":101,\"category_id\":\"1\"}]");
    answer.chunkedEncoding = true;
    // The body of about 200 KB takes four chunks. The first ends among the opening brackets and
    // the second among the closing ones, so the depth has to be kept across chunks.
    answer.chunkSize = 65536;
    panel.set("get_live_streams", answer);
    HttpXtreamCategoriesLoader loader(categoryLimits);
    const XtreamCategories categories = runTask(loader.load(panel.api()));
    EXPECT_EQ(mappedKinds(categories), "live movie series");
    // Skipping an element is not a failed attempt, so the list is not asked for again.
    EXPECT_EQ(panel.actionsAsked().count("get_live_streams"), 1);
}

TEST(HttpXtreamCategoriesLoaderTest, ListCutShortOfItsAnnouncedLengthFailsItsAttempt)
{
    // The connection ends in order after the first category: what came is no answer, even when
    // the client finishes the reply without an error, so the live list has no categories.
    const QByteArray first = R"([{"category_id":"1","category_name":"News"},)";
    HttpResponse cut = HttpResponse::text(first + R"({"category_id":2,"category_name":"Sport"}])");
    // The cut falls right after the comma behind the News entry, so one complete category has
    // arrived when the connection closes.
    cut.closeAfterBytes = first.size();
    FakePanel panel;
    panel.set("get_live_categories", cut);
    HttpXtreamCategoriesLoader loader(categoryLimits);
    const XtreamCategories categories = runTask(loader.load(panel.api()));
    // Stream 101 belongs to News, so live would appear here if the part received had been kept.
    EXPECT_EQ(mappedKinds(categories), "movie series");
    // The panel gives the same short answer both times, so the retry is used up too.
    EXPECT_EQ(panel.actionsAsked().count("get_live_categories"), 2);
}

TEST(HttpXtreamCategoriesLoaderTest, DamagedCompressedListFailsItsAttemptAtOnce)
{
    QByteArray corrupt = gzipBytes("[" + QByteArray(3 * 1024 * 1024, ' ') + "{\"stream_id\":101,\"category_id\":\"1\"}]");
    // Flips bits in 34 bytes, every third of a run of 100 starting in the middle. The beginning
    // stays intact, so the body still opens as gzip and the damage shows up only later.
    for (qsizetype i = corrupt.size() / 2; i < corrupt.size() / 2 + 100; i += 3)
        corrupt[i] = char(corrupt[i] ^ 0x55);
    FakePanel panel;
    // The bytes are compressed already, so just the header is added and the gzip flag stays off.
    panel.set("get_live_streams", HttpResponse::text(corrupt).withHeader("Content-Encoding", "gzip"));
    // Limits far beyond any machine's pace, so that only waiting for them can take that long.
    const XtreamFetchLimits limits{
        .connectTimeout = 60s, .responseTimeout = 60s, .idleTimeout = 60s, .retryPause = 10ms};
    HttpXtreamCategoriesLoader loader(limits);
    QElapsedTimer clock;
    clock.start();
    const XtreamCategories categories = runTask(loader.load(panel.api()), 60s);
    EXPECT_EQ(mappedKinds(categories), "movie series");
    EXPECT_EQ(panel.actionsAsked().count("get_live_streams"), 2);
    EXPECT_LT(clock.elapsed(), 30000); // neither attempt waits out the idle limit
}

TEST(HttpXtreamCategoriesLoaderTest, SlowAnswersFailOnlyTheirOwnAttempt)
{
    // Each case tightens only the limit it is about, far from the delays it serves, and leaves
    // the others roomy: a busy machine then cannot fail a good answer or pass a slow one.
    const XtreamFetchLimits roomy{
        .connectTimeout = 20s, .responseTimeout = 20s, .idleTimeout = 20s, .retryPause = 10ms};
    XtreamFetchLimits shortIdle = roomy;
    shortIdle.idleTimeout = 500ms;
    XtreamFetchLimits shortResponse = roomy;
    shortResponse.responseTimeout = 1500ms;
    XtreamFetchLimits shortConnect = roomy;
    shortConnect.connectTimeout = 1000ms;
    XtreamFetchLimits trickleIdle = roomy;
    trickleIdle.idleTimeout = 1000ms;

    HttpResponse stalled = HttpResponse::text(R"([{"stream_id":201,"category_id":"10"},{"stream_id":202}])");
    // Thirty bytes end inside the first element, just before the closing quote of its category_id
    // key, so not one stream is complete when the body stalls.
    stalled.stallAfterBytes = 30;
    HttpResponse late = HttpResponse::text(R"([{"stream_id":201,"category_id":"10"}])");
    late.headerDelayMs = 6000; // far beyond the response limit
    HttpResponse waited = late;
    waited.headerDelayMs = 2500; // beyond the connection limit, within the response limit
    HttpResponse trickle =
        HttpResponse::text(R"([{"stream_id":201,"category_id":"10"}])" + QByteArray(120, ' '));
    // The body is 38 bytes of JSON and 120 blanks, 158 in all, which makes 20 chunks of up to 8
    // bytes. At 100 ms each it takes about 2 s, twice the idle limit of 1 s, so it passes only if
    // that limit starts anew with the data that arrives.
    trickle.chunkedEncoding = true;
    trickle.chunkSize = 8;
    trickle.chunkDelayMs = 100; // a whole body slower than the idle limit, each pause well within it
    const HttpResponse good = HttpResponse::text(R"([{"stream_id":201,"category_id":"10"}])");

    // The table holds its limits by reference and its lambdas refer to the responses above, so all
    // of these have to outlive the loop. An attempts value of 2 with mapped false means that a
    // second failure is final.
    const struct {
        const char* what;
        FakePanel::Answer vodStreams;
        const XtreamFetchLimits& limits;
        bool mapped;
        int attempts;
    } cases[] = {
        {"stalls, then answers", [&](int n) { return n == 1 ? stalled : good; }, shortIdle, true, 2},
        {"stalls twice", [&](int) { return stalled; }, shortIdle, false, 2},
        {"headers too late, then answers", [&](int n) { return n == 1 ? late : good; }, shortResponse, true, 2},
        {"headers after connecting slowly", [&](int) { return waited; }, shortConnect, true, 1},
        {"trickles steadily", [&](int) { return trickle; }, trickleIdle, true, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FakePanel panel;
        panel.set("get_vod_streams", c.vodStreams);
        HttpXtreamCategoriesLoader loader(c.limits);

        const XtreamCategories categories = runTask(loader.load(panel.api()), 60s);
        // A failed list of film streams costs the movie kind alone; live and series are still
        // mapped.
        EXPECT_EQ(mappedKinds(categories), c.mapped ? "live movie series" : "live series");
        EXPECT_EQ(panel.actionsAsked().count("get_vod_streams"), c.attempts);
    }
}

TEST(HttpXtreamCategoriesLoaderTest, FollowsRedirects)
{
    FakePanel panel;
    LoopbackHttpServer front;
    front.route("/player_api.php", [&panel](const HttpRequest& request) {
        HttpResponse moved = HttpResponse::text("", 302);
        // The target is passed on with its query, so the action survives the redirect and the
        // panel can pick the right list.
        return moved.withHeader("Location", panel.server.url(QString::fromUtf8(request.target)).toEncoded());
    });
    HttpXtreamCategoriesLoader loader(categoryLimits);

    // The address is that of the front server, so a list can come only through the redirect. The
    // panel does not check the password, so it may differ from the one in FakePanel::api().
    const XtreamApi api(QStringLiteral("http://127.0.0.1:%1").arg(front.port()), "user", "pass");
    EXPECT_EQ(mappedKinds(runTask(loader.load(api))), "live movie series");
}

TEST(HttpXtreamCategoriesLoaderTest, ClosingTheLoaderStopsAFetchInFlight)
{
    FakePanel panel;
    HttpResponse hanging = HttpResponse::text("[]");
    // Stalling at byte 0 keeps the body from ever starting, and every limit below is 60 s, so
    // within the 5 s given to runTask nothing but closing the loader can end the fetch.
    hanging.stallAfterBytes = 0;
    panel.set("get_live_categories", hanging);
    auto loader = std::make_unique<HttpXtreamCategoriesLoader>(XtreamFetchLimits{
        .connectTimeout = 60s, .responseTimeout = 60s, .idleTimeout = 60s, .retryPause = 60s});

    auto task = loader->load(panel.api());
    // Waits until the request has reached the panel. Without this the loader could be destroyed
    // before there was a fetch in flight to stop.
    ASSERT_TRUE(spinUntil([&] { return panel.server.requestCount("/player_api.php") == 1; }));
    loader.reset();
    // The task outlives its loader and must end with the cancellation exception, neither hanging
    // nor reporting a panel failure.
    EXPECT_THROW(runTask(std::move(task), 5s), XtreamFetchCancelled);
}

class XtreamLoadAndApplyTest : public TempDirTest {
protected:
    // Writes a snapshot of four channels, all in group "Old", and fills the follow-up to match it.
    // The first three have counterparts in the panel's default lists; stream 999 has none, which
    // shows what happens to a channel without a category.
    XtreamLoadAndApplyTest()
    {
        const auto entry = [](QString name, QString url) {
            ChannelFields channel;
            channel.name = std::move(name);
            channel.url = std::move(url);
            channel.group = QStringLiteral("Old");
            return Channel::create(channel);
        };
        const Playlist playlist(
            {entry("One", "http://p/live/u/p/101.ts"), entry("Film", "http://p/movie/u/p/201.mkv"),
             entry("Dark S01E02", "http://p/series/u/p/301.mkv"), entry("Other", "http://p/live/u/p/999.ts")},
            0, {"http://p/epg.xml"}, {{"x-tvg-url", "http://p/epg.xml"}}, {"Old"});
        // EXPECT rather than ASSERT, because the ASSERT macros return from the function and cannot
        // be used in a constructor.
        EXPECT_TRUE(writePlaylistSnapshotSync(snapshotPath, playlist));
        followUp.snapshotPath = snapshotPath;
        followUp.expectedCount = 4;
        followUp.epgUrls = playlist.epgUrls();
        followUp.attributes = playlist.attributes();
        followUp.categoryOrder = playlist.categoryOrder();
        followUp.cachePath = cache.pathFor(panel.api().hostKey());
        followUp.savedAt = savedAt;
    }

    // Reads the file back from disk instead of trusting the outcome. An unreadable snapshot gives
    // an empty list, so the comparison fails without a null access; a channel without a group
    // shows as "-".
    QStringList groupsInSnapshot() const
    {
        const PlaylistPtr read = runTask(readPlaylistSnapshot(snapshotPath));
        QStringList groups;
        if (read)
            for (const ChannelPtr& channel : read->channels())
                groups << channel->group().value_or("-");
        return groups;
    }

    // A fixed time, so that the age of the cache entry does not depend on the clock of the
    // machine.
    const QDateTime savedAt = QDateTime::fromString(QStringLiteral("2024-03-10T12:00:00Z"), Qt::ISODate);
    const QString snapshotPath = path(QStringLiteral("playlists/playlist_src_0123456789ab.vlist"));
    FileXtreamCategoriesCache cache{path(QStringLiteral("categories"))};
    FakePanel panel;
    XtreamFollowUp followUp;
    HttpXtreamCategoriesLoader loader{categoryLimits};
};

TEST_F(XtreamLoadAndApplyTest, WritesTheCacheAndRegroupsTheSnapshotInThePanelOrder)
{
    const XtreamLoadOutcome outcome = runTask(loader.loadAndApply(panel.api(), followUp));

    EXPECT_TRUE(outcome.snapshotRewritten);
    EXPECT_TRUE(outcome.cacheWritten);
    EXPECT_EQ(mappedKinds(outcome.categories), "live movie series");

    const PlaylistPtr rewritten = runTask(readPlaylistSnapshot(snapshotPath));
    ASSERT_TRUE(rewritten);
    EXPECT_EQ(rewritten->categoryOrder(), QStringList({"News", "Sport", "Drama", "Crime"}));
    // Stream 999 is unknown to the panel, so its channel keeps "Old", although the new order above
    // no longer lists that group. Sport is listed there even though no channel uses it.
    EXPECT_EQ(groupsInSnapshot(), QStringList({"News", "Drama", "Crime", "Old"}));
    EXPECT_EQ(rewritten->epgUrls(), followUp.epgUrls);
    EXPECT_EQ(rewritten->attributes(), followUp.attributes);

    // Read as of one hour after savedAt, well within the 86400 s passed as the age limit.
    const auto cached = runTask(cache.read(panel.api().hostKey(), 86400s, savedAt.addSecs(3600)));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->toJson(), outcome.categories.toJson());
}

TEST_F(XtreamLoadAndApplyTest, SnapshotOfAnotherPlaylistIsLeftAlone)
{
    // The snapshot holds 4 channels, so expecting 5 marks it as belonging to another playlist. The
    // fetched categories are still good for the panel, which is why the cache is written all the
    // same.
    followUp.expectedCount = 5;
    const XtreamLoadOutcome outcome = runTask(loader.loadAndApply(panel.api(), followUp));

    EXPECT_FALSE(outcome.snapshotRewritten);
    EXPECT_TRUE(outcome.cacheWritten);
    EXPECT_EQ(groupsInSnapshot(), QStringList({"Old", "Old", "Old", "Old"}));
}

TEST_F(XtreamLoadAndApplyTest, FailedFetchWritesNothing)
{
    panel.setAll(HttpResponse::text("denied", 403));

    EXPECT_THROW(runTask(loader.loadAndApply(panel.api(), followUp)), XtreamCategoriesException);
    // The failure has to come before both writes: no cache file appears, and the snapshot keeps
    // its groups.
    EXPECT_FALSE(QFileInfo::exists(followUp.cachePath));
    EXPECT_EQ(groupsInSnapshot(), QStringList({"Old", "Old", "Old", "Old"}));
}

} // namespace
