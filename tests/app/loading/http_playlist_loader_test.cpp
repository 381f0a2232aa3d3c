/*
 * Checks how playlists are loaded over HTTP from plain links and from panels with a login step.
 * The fixture's load() runs one load to its end and records the playlist or failure, the progress
 * reports and the time taken. Tests shape the server's answers and tighten one limit at a time,
 * then check which failure comes out, whether the device was asked if it is online, and what is
 * left on disk. A saved snapshot may only be replaced by a good load, and no temporary file may
 * stay behind. The last tests destroy loaders under running loads and let two loads share one
 * snapshot path.
 */
#include <gtest/gtest.h>

#include "app/loading/http_playlist_loader.h"
#include "core/snapshots/playlist_snapshot_cache.h"
#include "core/sources/m3u_url_source.h"
#include "core/sources/xtream_source.h"
#include "tests/app/loading/m3u_text.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

using namespace std::chrono_literals;
using Failure = PlaylistLoadFailure;
using Stage = PlaylistLoadStage;

namespace {

// The header carries a guide address, which the first load test expects back from epgUrls().
QByteArray playlistOf(int entries)
{
    return m3uText(entries, "url-tvg=\"http://guide.test/epg.xml\"");
}

const QByteArray panelLoginOk = R"({"user_info":{"auth":1,"status":"Active"}})";

// Holds either a playlist or a failure. `status` is set only when the failure came from an HTTP
// status, and stays empty for refused bodies, timeouts and a rejected login. `progress` keeps
// every report in the order it came.
struct Outcome {
    PlaylistPtr playlist;
    std::optional<Failure> failure;
    std::optional<int> status;
    std::vector<PlaylistLoadProgress> progress;
    qint64 elapsedMs = 0;

    int count(Stage stage) const
    {
        return int(std::count_if(progress.begin(), progress.end(),
                                 [stage](const PlaylistLoadProgress& p) { return p.stage == stage; }));
    }
};

class HttpPlaylistLoaderTest : public TempDirTest {
protected:
    void SetUp() override { loader = std::make_unique<HttpPlaylistLoader>(options()); }

    HttpPlaylistLoader::Options options()
    {
        HttpPlaylistLoader::Options options;
        options.limits.slowNotice = 10s;
        options.limits.headerBudget = 5s;
        options.limits.bodyIdle = 5s;
        options.limits.loginCheck = 5s;
        // With no pause between reports, tests can count stages and compare each report with the
        // one before.
        options.limits.progressInterval = 0ms;
        // Stands in for the device's own check. `probes` shows whether the loader asked at all,
        // and `online` decides between offline and the failure it would report otherwise. The
        // closure uses the fixture, so a loader must not outlive the test.
        options.onlineProbe = [this]() -> QCoro::Task<bool> {
            ++probes;
            co_return online;
        };
        return options;
    }

    // Starts from fresh options each time, so changes from an earlier call do not add up. It
    // replaces the loader, which ends loads still running on the old one, so call it before
    // loading.
    void useLimits(const std::function<void(HttpPlaylistLoader::Limits&)>& change)
    {
        HttpPlaylistLoader::Options changed = options();
        change(changed.limits);
        loader = std::make_unique<HttpPlaylistLoader>(changed);
    }

    PlaylistSourcePtr link(const QString& pathAndQuery = QStringLiteral("/list.m3u")) const
    {
        return std::make_shared<M3uUrlSource>(QStringLiteral("s1"), QStringLiteral("Lista"),
                                              server.url(pathAndQuery).toString());
    }

    // A panel load goes through "/player_api.php" for the login check and then "/get.php" for the
    // list, so tests have to route both.
    PlaylistSourcePtr panel() const
    {
        return std::make_shared<XtreamSource>(QStringLiteral("p1"), QStringLiteral("Panel"),
                                              server.url(QStringLiteral("/")).toString(),
                                              QStringLiteral("user"), QStringLiteral("secret"));
    }

    // Every load given this path competes for the same file, which is what the tests on kept
    // copies rely on.
    QString snapshotPath() const { return path(QStringLiteral("playlists/playlist_s1_0123456789ab.vlist")); }

    Outcome load(PlaylistSourcePtr source, std::optional<QString> snapshot = std::nullopt,
                 const std::function<void(const PlaylistLoadProgress&)>& also = {})
    {
        Outcome outcome;
        QElapsedTimer clock;
        clock.start();
        try {
            outcome.playlist = runTask(loader->load(
                std::move(source),
                [&outcome, also](const PlaylistLoadProgress& progress) {
                    outcome.progress.push_back(progress);
                    // Called after the report has been stored, so a callback that cancels leaves
                    // the report that made it do so in the outcome.
                    if (also) also(progress);
                },
                std::move(snapshot)));
        } catch (const PlaylistLoadException& error) {
            outcome.failure = error.failure();
            outcome.status = error.status();
        }
        outcome.elapsedMs = clock.elapsed();
        return outcome;
    }

    // A saved copy from an earlier good load.
    QByteArray saveGoodCopy()
    {
        // Uses a route of its own, so the test can point "/list.m3u" at a bad answer afterwards.
        // The bytes returned are compared with the file later to prove that it was not touched.
        server.route("/good.m3u", HttpResponse::text(playlistOf(20)));
        const Outcome good = load(link(QStringLiteral("/good.m3u")), snapshotPath());
        EXPECT_TRUE(good.playlist);
        QFile file(snapshotPath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return file.readAll();
    }

    QStringList temporaryFiles() const
    {
        return QDir(path(QStringLiteral("playlists"))).entryList({QStringLiteral("*.tmp")}, QDir::Files);
    }

    LoopbackHttpServer server;
    // Declared after the server and so destroyed before it: loads still running at the end of a
    // test are ended while the server still exists.
    std::unique_ptr<HttpPlaylistLoader> loader;
    bool online = true;
    int probes = 0;
};

} // namespace

TEST_F(HttpPlaylistLoaderTest, LoadsWithProgressThatNeverGoesBackAndSavesTheSnapshot)
{
    const QByteArray body = playlistOf(2000);
    HttpResponse response = HttpResponse::text(body);
    // Small pieces with short pauses spread the body over time, so that several download reports
    // come before the last one.
    response.chunkSize = 8192;
    response.chunkDelayMs = 2;
    server.route("/list.m3u", response);

    const Outcome outcome = load(link(), snapshotPath());
    ASSERT_TRUE(outcome.playlist) << int(outcome.failure.value_or(Failure::cancelled));
    EXPECT_EQ(outcome.playlist->channels().size(), 2000);
    EXPECT_EQ(outcome.playlist->epgUrls(), QStringList{QStringLiteral("http://guide.test/epg.xml")});
    EXPECT_EQ(outcome.playlist->catalog().live.size(), 2000);

    ASSERT_GE(outcome.progress.size(), 3u);
    EXPECT_EQ(outcome.progress.front(), (PlaylistLoadProgress{Stage::connecting, 0, 0, std::nullopt, 0}));
    EXPECT_GT(outcome.count(Stage::downloading), 2);
    const PlaylistLoadProgress& last = outcome.progress.back();
    EXPECT_EQ(last.stage, Stage::processing);
    EXPECT_EQ(last.entries, 2000);
    EXPECT_EQ(last.bytes, body.size());
    EXPECT_EQ(last.totalBytes, body.size());
    // The loader's last report stands at 0.92 and not at 1, so the end of a load is known by its
    // result, not by a full fraction.
    EXPECT_DOUBLE_EQ(last.fraction, 0.92);
    // Equal neighbours are allowed; only a step back in fraction or bytes is an error.
    for (size_t i = 1; i < outcome.progress.size(); ++i) {
        EXPECT_GE(outcome.progress[i].fraction, outcome.progress[i - 1].fraction) << i;
        EXPECT_GE(outcome.progress[i].bytes, outcome.progress[i - 1].bytes) << i;
    }

    const PlaylistPtr saved = runTask(readPlaylistSnapshot(snapshotPath()));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->channels().size(), 2000);
    EXPECT_TRUE(temporaryFiles().isEmpty());

    const HttpRequest request = server.requests().last();
    EXPECT_EQ(request.header("user-agent"), "Vexilo/0.1");
    EXPECT_TRUE(request.header("accept-encoding").contains("gzip"));
    EXPECT_EQ(probes, 0);
}

TEST_F(HttpPlaylistLoaderTest, GzipBodyAndRedirectsAreFollowed)
{
    HttpResponse response = HttpResponse::text(playlistOf(300));
    response.gzip = true;
    response.chunkedEncoding = true;
    response.chunkSize = 1000;
    server.route("/list.m3u", response);
    server.route("/moved", HttpResponse::text("", 302).withHeader("Location", "/list.m3u"));

    const Outcome outcome = load(link(QStringLiteral("/moved")));
    ASSERT_TRUE(outcome.playlist);
    EXPECT_EQ(outcome.playlist->channels().size(), 300);
    // The announced length was that of the compressed body: it says nothing of the playlist.
    EXPECT_EQ(outcome.progress.back().totalBytes, std::nullopt);
    // Bytes are counted after inflation, so they match the plain text and not the smaller body on
    // the wire.
    EXPECT_EQ(outcome.progress.back().bytes, playlistOf(300).size());
}

TEST_F(HttpPlaylistLoaderTest, MoreThanFiveRedirectsFail)
{
    // "/r0" to "/r5" are six redirects. Five are followed, which leads to "/r5"; its answer is
    // then the final one, so the load fails with status 302 and "/r6" is never asked for.
    for (int i = 0; i < 6; ++i)
        server.route("/r" + QByteArray::number(i),
                     HttpResponse::text("", 302).withHeader("Location", "/r" + QByteArray::number(i + 1)));
    server.route("/r6", HttpResponse::text(playlistOf(3)));
    const Outcome outcome = load(link(QStringLiteral("/r0")));
    EXPECT_FALSE(outcome.playlist);
    EXPECT_EQ(outcome.failure, Failure::httpStatus);
    EXPECT_EQ(outcome.status, 302);
    EXPECT_EQ(server.requestCount("/r6"), 0);
}

TEST_F(HttpPlaylistLoaderTest, StatusesMapToTheirFailures)
{
    struct Case {
        int status;
        bool fromPanel;
        Failure failure;
    };
    // The same status can mean different things: 404 is a missing list for a link but a refused
    // account for a panel, while 429 is a plain rejection for both.
    const Case cases[] = {
        {404, false, Failure::notFound},    {410, false, Failure::notFound},
        {401, false, Failure::rejected},    {403, false, Failure::rejected},
        {407, false, Failure::rejected},    {429, false, Failure::rejected},
        {204, false, Failure::httpStatus},  {400, false, Failure::httpStatus},
        {500, false, Failure::serverError}, {503, false, Failure::serverError},
        {401, true, Failure::unauthorized}, {403, true, Failure::unauthorized},
        {404, true, Failure::unauthorized}, {429, true, Failure::rejected},
        {502, true, Failure::serverError},
    };
    // The login is accepted each time, so a panel's failure comes from the status of the list
    // itself.
    server.route("/player_api.php", HttpResponse::text(panelLoginOk));
    for (const Case& c : cases) {
        // A 204 answer may not carry a body, so it gets none.
        const HttpResponse answer = HttpResponse::text(c.status == 204 ? "" : "no", c.status);
        server.route(c.fromPanel ? "/get.php" : "/list.m3u", answer);
        const Outcome outcome = load(c.fromPanel ? panel() : link());
        EXPECT_EQ(outcome.failure, c.failure) << c.status << (c.fromPanel ? " panel" : " link");
        EXPECT_EQ(outcome.status, c.status) << c.status;
    }
    // A server that answers proves the connection works, so the device is not asked.
    EXPECT_EQ(probes, 0);
}

TEST_F(HttpPlaylistLoaderTest, PanelLoginCheckRefusesOnlyARejectedAccount)
{
    struct Case {
        HttpResponse login;
        bool refused;
    };
    // The answer is a refusal, but it comes after 400 ms while the check waits only 100 ms. A
    // verdict that comes too late must not stop the load.
    HttpResponse slowLogin = HttpResponse::text(R"({"user_info":{"auth":0}})");
    slowLogin.headerDelayMs = 400;
    // Only a clear refusal counts: auth as 0, "0" or false in a good answer. A missing field, an
    // error status, a body that is not JSON or a late answer all let the load go on to the list.
    const Case cases[] = {
        {HttpResponse::text(R"({"user_info":{"auth":0}})"), true},
        {HttpResponse::text(R"({"user_info":{"auth":"0"}})"), true},
        {HttpResponse::text(R"({"user_info":{"auth":false}})"), true},
        {HttpResponse::text(R"({"user_info":{"auth":"1"}})"), false},
        {HttpResponse::text(R"({"server_info":{}})"), false},
        {HttpResponse::text(R"({"user_info":{"auth":0}})", 500), false},
        {HttpResponse::text("<html>not json</html>"), false},
        {slowLogin, false},
    };
    useLimits([](HttpPlaylistLoader::Limits& limits) { limits.loginCheck = 100ms; });
    server.route("/get.php", HttpResponse::text(playlistOf(3)));
    int index = 0;
    for (const Case& c : cases) {
        server.route("/player_api.php", c.login);
        // Taken before each load because the server's count adds up over the cases; a refused
        // login must leave it unchanged.
        const int exports = server.requestCount("/get.php");
        const Outcome outcome = load(panel());
        if (c.refused) {
            EXPECT_EQ(outcome.failure, Failure::unauthorized) << index;
            EXPECT_EQ(outcome.status, std::nullopt) << index;
            EXPECT_EQ(server.requestCount("/get.php"), exports) << index;
        } else {
            EXPECT_TRUE(outcome.playlist) << index;
        }
        ++index;
    }
    // The first request of the whole test, which shows that the login is asked before any list.
    const HttpRequest login = server.requests().first();
    EXPECT_EQ(login.path, "/player_api.php");
    EXPECT_EQ(login.url().query(), u"username=user&password=secret");
    EXPECT_EQ(login.header("user-agent"), "Vexilo/0.1");
}

TEST_F(HttpPlaylistLoaderTest, StalledBodyHitsTheIdleLimitAndAsksWhetherTheDeviceIsOnline)
{
    // The other limits are far beyond any machine's pace, so the idle limit is what ends it.
    useLimits([](HttpPlaylistLoader::Limits& limits) {
        limits.slowNotice = 60s;
        limits.headerBudget = 60s;
        limits.bodyIdle = 100ms;
    });
    HttpResponse stalled = HttpResponse::text(playlistOf(500));
    // The headers and 1000 bytes arrive at once, so the header budget is met and only the silence
    // in the body is left to end the load.
    stalled.stallAfterBytes = 1000;
    server.route("/list.m3u", stalled);

    const Outcome timedOut = load(link());
    EXPECT_EQ(timedOut.failure, Failure::timeout);
    EXPECT_EQ(probes, 1);
    EXPECT_LT(timedOut.elapsedMs, 30000);

    // The same stall with the device offline: the answer of the probe takes the place of the
    // timeout.
    online = false;
    EXPECT_EQ(load(link()).failure, Failure::offline);
}

TEST_F(HttpPlaylistLoaderTest, HeaderBudgetCountsFromTheStartOfTheLoad)
{
    // Wide margins: a busy machine (or a sanitizer build) must not push the first load over.
    useLimits([](HttpPlaylistLoader::Limits& limits) { limits.headerBudget = 3000ms; });
    // The fixture allows 5 s for the login check, so this slow login still counts as accepted.
    // Together the two waits take 2000 + 2000 = 4000 ms, past the budget of 3000 ms, although each
    // alone would fit.
    HttpResponse login = HttpResponse::text(panelLoginOk);
    login.headerDelayMs = 2000;
    server.route("/player_api.php", login);
    HttpResponse late = HttpResponse::text(playlistOf(3));
    late.headerDelayMs = 2000;
    server.route("/get.php", late);
    server.route("/list.m3u", late);

    // 2 s for the link's headers fit the budget; after a 2 s login check they do not.
    EXPECT_TRUE(load(link()).playlist);
    const Outcome outcome = load(panel());
    EXPECT_EQ(outcome.failure, Failure::timeout);
    EXPECT_EQ(outcome.status, std::nullopt);
}

TEST_F(HttpPlaylistLoaderTest, SlowProviderGetsOneSlowNoticeAndTheLoadGoesOn)
{
    // A notice far enough off that a provider answering at once beats it on a busy machine.
    useLimits([](HttpPlaylistLoader::Limits& limits) { limits.slowNotice = 1000ms; });
    HttpResponse slow = HttpResponse::text(playlistOf(10));
    // Past the notice at 1000 ms but well within the header budget of 5 s, so the load is slow
    // without failing.
    slow.headerDelayMs = 2000;
    server.route("/list.m3u", slow);
    const Outcome outcome = load(link());
    ASSERT_TRUE(outcome.playlist);
    EXPECT_EQ(outcome.count(Stage::slow), 1);
    ASSERT_GE(outcome.progress.size(), 2u);
    // The notice comes straight after the connecting report, before any byte has arrived.
    EXPECT_EQ(outcome.progress[1], (PlaylistLoadProgress{Stage::slow, 0, 0, std::nullopt, 0}));

    // A provider that answers at once gets none.
    server.route("/fast.m3u", HttpResponse::text(playlistOf(10)));
    const Outcome fast = load(link(QStringLiteral("/fast.m3u")));
    spinUntil([] { return false; }, 100ms);
    EXPECT_EQ(fast.count(Stage::slow), 0);
}

TEST_F(HttpPlaylistLoaderTest, CancelWhileWaitingForHeadersFailsAtOnce)
{
    useLimits([](HttpPlaylistLoader::Limits& limits) {
        limits.slowNotice = 60s;
        limits.headerBudget = 120s;
    });
    HttpResponse late = HttpResponse::text(playlistOf(3));
    late.headerDelayMs = 60000;
    server.route("/list.m3u", late);
    // Fires after 50 ms, while the headers are a minute away, so the load can only be ended by the
    // cancel.
    QTimer::singleShot(50, [this] { loader->cancel(); });
    const Outcome outcome = load(link());
    EXPECT_EQ(outcome.failure, Failure::cancelled);
    EXPECT_LT(outcome.elapsedMs, 30000); // not when the headers come
    // A cancel is the user's wish, not a network fault, so the probe is not asked.
    EXPECT_EQ(probes, 0);
}

TEST_F(HttpPlaylistLoaderTest, CancelReachesOnlyTheNewestLoad)
{
    HttpResponse late = HttpResponse::text(playlistOf(3));
    // Both loads are still waiting for headers when the cancel comes at 50 ms, so it could reach
    // either of them.
    late.headerDelayMs = 200;
    server.route("/list.m3u", late);
    std::optional<Failure> first;
    PlaylistPtr firstPlaylist;
    // A coroutine lambda reads its captures through the closure object, so `older` has to stay
    // alive until olderLoad has finished.
    auto older = [&]() -> QCoro::Task<void> {
        try {
            QCoro::Task<PlaylistPtr> loading = loader->load(link(), {});
            firstPlaylist = co_await loading;
        } catch (const PlaylistLoadException& error) {
            first = error.failure();
        }
    };
    // The task starts at the call, so this load is the older one by the time the next begins.
    QCoro::Task<void> olderLoad = older();
    QTimer::singleShot(50, [this] { loader->cancel(); });
    EXPECT_EQ(load(link()).failure, Failure::cancelled);
    runTask(std::move(olderLoad));
    EXPECT_TRUE(firstPlaylist);
    EXPECT_EQ(first, std::nullopt);
}

TEST_F(HttpPlaylistLoaderTest, CancelMidBodyKeepsTheSavedCopy)
{
    const QByteArray saved = saveGoodCopy();
    HttpResponse slow = HttpResponse::text(playlistOf(3000));
    slow.chunkSize = 2000;
    slow.chunkDelayMs = 5;
    server.route("/list.m3u", slow);
    const Outcome outcome = load(link(), snapshotPath(), [this](const PlaylistLoadProgress& progress) {
        // The loader reports from inside its own work here, so cancel() must bear being called
        // from the progress callback.
        if (progress.bytes > 20000) loader->cancel();
    });
    EXPECT_EQ(outcome.failure, Failure::cancelled);
    // Leaves room for data already on its way when the cancel came; the full body is far longer.
    EXPECT_LT(outcome.progress.back().bytes, 60000);
    // Waits instead of checking at once, since the temporary file may be removed a little after
    // the failure is reported.
    EXPECT_TRUE(spinUntil([&] { return temporaryFiles().isEmpty(); }));
    QFile file(snapshotPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), saved);
}

TEST_F(HttpPlaylistLoaderTest, RejectedBodiesNeverReplaceTheSavedCopy)
{
    struct Case {
        const char* name;
        HttpResponse response;
        Failure failure;
    };
    // An empty body or a bare header, in any case and after blanks, is an empty list; text that is
    // no playlist is invalid. An HTML content type is refused even though the body itself is a
    // good list.
    const Case cases[] = {
        {"empty body", HttpResponse::text(""), Failure::empty},
        {"header only", HttpResponse::text("#EXTM3U x-tvg-url=\"a\"\n# nothing here\n\n"), Failure::empty},
        {"lowercase header", HttpResponse::text("  #extm3u\n"), Failure::empty},
        {"comments only", HttpResponse::text("#just a note\n#another\n"), Failure::invalid},
        {"web page", HttpResponse::text(" \r\n\t<!DOCTYPE html>\n<html><body>login</body></html>\n"),
         Failure::invalid},
        {"bare html", HttpResponse::text("<HTML>\n<a href=x>y</a>\n"), Failure::invalid},
        {"html content type",
         HttpResponse::text(playlistOf(5)).withHeader("Content-Type", "text/html; charset=utf-8"),
         Failure::invalid},
    };
    const QByteArray saved = saveGoodCopy();
    for (const Case& c : cases) {
        server.route("/list.m3u", c.response);
        const Outcome outcome = load(link(), snapshotPath());
        EXPECT_EQ(outcome.failure, c.failure) << c.name;
        // The server answered normally, so there is no status to blame and the body alone decides.
        EXPECT_EQ(outcome.status, std::nullopt) << c.name;
        EXPECT_TRUE(spinUntil([&] { return temporaryFiles().isEmpty(); })) << c.name;
        QFile file(snapshotPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), saved) << c.name;
    }
    EXPECT_EQ(probes, 0);
}

TEST_F(HttpPlaylistLoaderTest, SnapshotThatCannotBeWrittenStillLoadsThePlaylist)
{
    // A folder where the snapshot should go: the copy cannot be put in place.
    writeFile(QStringLiteral("playlists/playlist_s1_0123456789ab.vlist/keep"), "x");
    server.route("/list.m3u", HttpResponse::text(playlistOf(30)));
    // The folder holds a file, so it cannot simply be replaced by the finished copy. Losing the
    // copy must not cost the user the playlist.
    const Outcome outcome = load(link(), snapshotPath());
    ASSERT_TRUE(outcome.playlist);
    EXPECT_EQ(outcome.playlist->channels().size(), 30);
    // The folder in the way must be left as it was.
    EXPECT_TRUE(QFileInfo(snapshotPath()).isDir());
    EXPECT_TRUE(spinUntil([&] { return temporaryFiles().isEmpty(); }));
}

TEST_F(HttpPlaylistLoaderTest, DamagedCompressedBodyIsInterrupted)
{
    server.route("/list.m3u",
                 HttpResponse::text(QByteArray(4000, 'x')).withHeader("Content-Encoding", "gzip"));
    // The headers came in good order but the body cannot be unpacked. That counts as an
    // interrupted transfer and not as an invalid list, and so the probe is asked too.
    EXPECT_EQ(load(link()).failure, Failure::interrupted);
    EXPECT_EQ(probes, 1);
}

TEST_F(HttpPlaylistLoaderTest, UnreachableHostIsNetworkOrOffline)
{
    // Listening on a port the system picks and closing it again gives an address where nothing is
    // likely to accept the connection.
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    const auto source =
        std::make_shared<M3uUrlSource>(QStringLiteral("s1"), QStringLiteral("Lista"),
                                       QStringLiteral("http://127.0.0.1:%1/list.m3u").arg(port));
    EXPECT_EQ(load(source).failure, Failure::network);
    online = false;
    EXPECT_EQ(load(source).failure, Failure::offline);
    EXPECT_EQ(probes, 2);
}

TEST_F(HttpPlaylistLoaderTest, ConnectionLostIsNetworkBeforeDataAndInterruptedAfter)
{
    // Announces a long body, sends `sent` bytes of it and hangs up.
    QTcpServer raw;
    ASSERT_TRUE(raw.listen(QHostAddress::LocalHost));
    // Captured by reference, so the same server can answer the first load with headers alone and
    // the second with part of a list.
    QByteArray sent;
    QObject::connect(&raw, &QTcpServer::newConnection, [&] {
        QTcpSocket* socket = raw.nextPendingConnection();
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, &sent] {
            socket->readAll();
            socket->write("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n" + sent);
            // disconnectFromHost() sends what is still waiting before it closes, so the client
            // gets all of `sent` and then finds the rest of the announced 1000000 bytes missing.
            socket->disconnectFromHost();
        });
    });
    const auto source =
        std::make_shared<M3uUrlSource>(QStringLiteral("s1"), QStringLiteral("Lista"),
                                       QStringLiteral("http://127.0.0.1:%1/x").arg(raw.serverPort()));

    // Headers without a single byte of the body still count as a network failure; once data has
    // come the same hang-up is an interruption.
    EXPECT_EQ(load(source).failure, Failure::network);
    sent = playlistOf(50);
    EXPECT_EQ(load(source).failure, Failure::interrupted);
    EXPECT_EQ(probes, 2);
}

TEST_F(HttpPlaylistLoaderTest, DamagedCompressedBodyEndsAtOnceAsInterrupted)
{
    // Limits far beyond any machine's pace, so that only waiting for them can take that long.
    useLimits([](HttpPlaylistLoader::Limits& limits) {
        limits.slowNotice = 30s;
        limits.headerBudget = 60s;
        limits.bodyIdle = 60s;
    });
    // Damage past the first megabytes: the client has filled its bounded read buffer when it
    // meets it, reports the failure and never finishes the reply.
    QByteArray corrupt = gzipBytes(QByteArray(3 * 1024 * 1024, '\n') + playlistOf(2000));
    // Alters every seventh byte near the end but spares the last eight, gzip's checksum and size,
    // so the damage lies in the packed data itself.
    for (qsizetype i = corrupt.size() - 2000; i < corrupt.size() - 8; i += 7)
        corrupt[i] = char(corrupt[i] ^ 0x55);
    // A bomb: 32 MiB of line feeds from 32 KiB. The client may stop it as a bomb, or it streams
    // through with bounded memory and gives no entries; either way it ends with the body.
    const QByteArray bomb = gzipBytes(QByteArray(32 * 1024 * 1024, '\n'));
    for (const QByteArray& body : {corrupt, bomb}) {
        server.route("/list.m3u", HttpResponse::text(body).withHeader("Content-Encoding", "gzip"));
        const Outcome outcome = load(link(), snapshotPath());
        if (&body == &corrupt)
            EXPECT_EQ(outcome.failure, Failure::interrupted);
        else
            EXPECT_TRUE(outcome.failure == Failure::interrupted || outcome.failure == Failure::invalid);
        // It ends with the body, not at the idle limit, and without a slow notice.
        EXPECT_LT(outcome.elapsedMs, 30000);
        EXPECT_EQ(outcome.count(Stage::slow), 0);
    }
    EXPECT_FALSE(QFile::exists(snapshotPath()));
}

TEST_F(HttpPlaylistLoaderTest, GzipBodyWithoutContentEncodingIsInflatedAndBinaryBodiesKeepTheSavedCopy)
{
    const QByteArray saved = saveGoodCopy();
    // A ".m3u.gz" link: gzip data with no Content-Encoding, in two members and small chunks.
    const QByteArray text = playlistOf(300);
    // The text is cut after 5000 bytes, wherever that falls, so the second member carries on where
    // the first stopped. Chunks of 333 bytes make the loader unpack across many small arrivals.
    HttpResponse packed = HttpResponse::text(gzipBytes(text.left(5000)) + gzipBytes(text.mid(5000)));
    packed.chunkSize = 333;
    server.route("/list.m3u.gz", packed);
    const Outcome inflated = load(link(QStringLiteral("/list.m3u.gz")));
    ASSERT_TRUE(inflated.playlist);
    EXPECT_EQ(inflated.playlist->channels().size(), 300);

    QByteArray binary("PK\x03\x04", 4);
    // The entry at the end is well formed, so finding an entry is not enough to accept a body full
    // of zero bytes.
    binary += QByteArray(3000, '\0') + "\n#EXTINF:-1,X\nhttp://h/x\n";
    QByteArray cutGzip = gzipBytes(text);
    cutGzip.chop(cutGzip.size() / 2);
    // A list saved as UTF-16 by a desktop editor.
    const QString wide = QString::fromUtf8(playlistOf(3));
    // utf16() gives the machine's own byte order, which agrees with the FF FE mark on
    // little-endian machines. The length is in 16-bit units, hence the doubling for bytes.
    const QByteArray utf16 =
        QByteArray("\xFF\xFE", 2) + QByteArray(reinterpret_cast<const char*>(wide.utf16()), wide.size() * 2);
    // Unpacked data is judged like plain data, so the binary body is invalid in either form. The
    // gzip cut in half is interrupted instead, because what arrived was good as far as it went.
    const std::pair<QByteArray, Failure> cases[] = {
        {binary, Failure::invalid},
        {utf16, Failure::invalid},
        {gzipBytes(binary), Failure::invalid},
        {cutGzip, Failure::interrupted},
    };
    for (const auto& [body, failure] : cases) {
        server.route("/list.m3u", HttpResponse::text(body));
        EXPECT_EQ(load(link(), snapshotPath()).failure, failure);
        // The failure is reported once the refused body's temporary file is gone.
        EXPECT_TRUE(temporaryFiles().isEmpty());
        QFile file(snapshotPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), saved);
    }
}

TEST_F(HttpPlaylistLoaderTest, InflationBombsFailTheSameWayWhateverTheirHeadersAndKeepTheSavedCopy)
{
    const QByteArray saved = saveGoodCopy();
    // About 670,000 entries from 16 MiB that pack into tens of kilobytes: no real list does that.
    QByteArray entries;
    while (entries.size() < (16 << 20))
        entries += "#EXTINF:-1,X\nhttp://h/x\n";
    const QByteArray bomb = "#EXTM3U\n" + entries;
    HttpResponse encoded = HttpResponse::text(bomb);
    encoded.gzip = true;
    HttpResponse encodedGz = HttpResponse::text(gzipBytes(bomb));
    encodedGz.gzip = true;
    // The same list under each mix of file and transfer compression. It would parse if it were let
    // through, so the refusal rests on how far it inflates and must read the same whichever layer
    // notices.
    const std::pair<const char*, HttpResponse> cases[] = {
        {"Content-Encoding", encoded},
        {"raw .gz", HttpResponse::text(gzipBytes(bomb))},
        {"gzip in gzip", HttpResponse::text(gzipBytes(gzipBytes(bomb)))},
        {".gz with Content-Encoding", encodedGz},
    };
    for (const auto& [name, response] : cases) {
        server.route("/list.m3u", response);
        EXPECT_EQ(load(link(), snapshotPath()).failure, Failure::interrupted) << name;
        // Opened anew for each case, so a replaced copy would be noticed at the case that did it.
        QFile file(snapshotPath());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), saved) << name;
        EXPECT_TRUE(temporaryFiles().isEmpty()) << name;
    }
}

TEST_F(HttpPlaylistLoaderTest, OversizedLoginAnswerGivesNoVerdict)
{
    // A refusal followed by more than the login answer may hold is no answer at all.
    server.route("/player_api.php",
                 HttpResponse::text(R"({"user_info":{"auth":0}})" + QByteArray(2 * 1024 * 1024, ' ')));
    server.route("/get.php", HttpResponse::text(playlistOf(3)));
    // A reader that judged the first piece alone would refuse the account. Instead the 2 MiB of
    // blanks behind it void the answer, and the load goes on as if there had been no verdict.
    const Outcome outcome = load(panel());
    ASSERT_TRUE(outcome.playlist);
    EXPECT_EQ(outcome.playlist->channels().size(), 3);
}

TEST_F(HttpPlaylistLoaderTest, HostThatNeverTakesTheConnectionFailsAsNetworkAfterTheConnectLimit)
{
    // A header budget that no slow machine reaches: only the short connect limit can end it.
    useLimits([](HttpPlaylistLoader::Limits& limits) {
        limits.slowNotice = 60s;
        limits.headerBudget = 60s;
        limits.connect = 200ms;
    });
    UnansweredPort silent;
    const auto source = std::make_shared<M3uUrlSource>(QStringLiteral("s1"), QStringLiteral("Lista"),
                                                       silent.url(QStringLiteral("/list.m3u")).toString());
    const Outcome outcome = load(source);
    // A connection never made is a network failure and not a timeout, which is kept for servers
    // that take the connection and then fall silent.
    EXPECT_EQ(outcome.failure, Failure::network);
    EXPECT_LT(outcome.elapsedMs, 30000);
    EXPECT_EQ(probes, 1);
}

TEST_F(HttpPlaylistLoaderTest, LoaderDestroyedWhileLoadsRunEndsThemAsCancelled)
{
    HttpResponse late = HttpResponse::text(playlistOf(3));
    late.headerDelayMs = 2000;
    server.route("/late.m3u", late);
    HttpResponse stalled = HttpResponse::text(playlistOf(500));
    // The two routes catch the loader at different stages: one load still waits for its headers,
    // the other already has part of the body and a snapshot to write.
    stalled.stallAfterBytes = 2000;
    server.route("/stalled.m3u", stalled);

    for (const char* path : {"/late.m3u", "/stalled.m3u"}) {
        QCoro::Task<PlaylistPtr> running = loader->load(link(QString::fromLatin1(path)), {}, snapshotPath());
        // Turns the event loop for 300 ms so the load gets to its stage; the late headers need
        // 2000 ms, so neither load can be done by then.
        spinUntil([] { return false; }, 300ms);
        loader.reset();
        try {
            runTask(std::move(running));
            // Reached only if the task gives a playlist although its loader is gone.
            ADD_FAILURE() << path << " loaded";
        } catch (const PlaylistLoadException& error) {
            EXPECT_EQ(error.failure(), Failure::cancelled) << path;
        }
        // The next pass needs a loader of its own, with the fixture's usual limits.
        loader = std::make_unique<HttpPlaylistLoader>(options());
    }
    EXPECT_EQ(probes, 0);
}

TEST_F(HttpPlaylistLoaderTest, ASecondLoadOfTheSameSourceNeverWaitsForTheFirstAndIsTheOneKept)
{
    HttpResponse stalled = HttpResponse::text(playlistOf(5000));
    // Far enough into the body that the load is at work on its copy when it falls silent.
    stalled.stallAfterBytes = 100000;
    server.route("/stalled.m3u", stalled);
    server.route("/list.m3u", HttpResponse::text(playlistOf(7)));
    // The stalled load ends only at an idle limit no machine reaches within the checks below.
    const auto patientLimits = [](HttpPlaylistLoader::Limits& limits) {
        limits.slowNotice = 60s;
        limits.headerBudget = 60s;
        limits.bodyIdle = 60s;
    };
    useLimits(patientLimits);
    HttpPlaylistLoader::Options patient = options();
    patientLimits(patient.limits);
    // A loader of its own, so the second load runs independently and cancelling the first cannot
    // touch it.
    auto older = std::make_unique<HttpPlaylistLoader>(patient);
    QCoro::Task<PlaylistPtr> first = older->load(link(QStringLiteral("/stalled.m3u")), {}, snapshotPath());
    spinUntil([] { return false; }, 300ms);

    // The first writer of the path is still open; the second load neither waits for it nor
    // loses its snapshot to it.
    const Outcome second = load(link(), snapshotPath());
    ASSERT_TRUE(second.playlist);
    EXPECT_LT(second.elapsedMs, 30000);
    // Cancelled only after the second load has finished, so its clean-up runs with the good
    // snapshot already in place and must leave it alone.
    older->cancel();
    EXPECT_THROW(runTask(std::move(first)), PlaylistLoadException);
    const PlaylistPtr saved = runTask(readPlaylistSnapshot(snapshotPath()));
    ASSERT_TRUE(saved);
    // Seven entries identify the second list; the stalled one was made with 5000.
    EXPECT_EQ(saved->channels().size(), 7);
}
