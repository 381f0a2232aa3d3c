/*
 * Drives the HTTP loader of panel details against a loopback server and checks both what it reads
 * and how it fails. Each test routes /player_api.php to a prepared reply, runs the loader's
 * coroutine to its end and looks at the result or at the message of the exception. Routing the
 * path again replaces the reply, so one server serves several steps in a row. The messages are
 * compared word for word, which ties these tests to the loader's Spanish texts.
 */
#include "app/media_info/http_media_info_loader.h"
#include "app/media_info/media_info_exception.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

class HttpMediaInfoLoaderTest : public ::testing::Test {
protected:
    // The space in the password is there to test the encoding of the query.
    XtreamApi panel() const { return XtreamApi(server.url(QString()).toString(), "user", "pa ss"); }

    // The loader's failure text, or "ok".
    template <typename T> QString failureOf(QCoro::Task<T> task)
    {
        // Only MediaInfoException is turned into text; any other exception leaves the helper and
        // fails the test. The 20 seconds bound a task that never ends.
        try {
            runTask(std::move(task), 20s);
            return QStringLiteral("ok");
        } catch (const MediaInfoException& failure) {
            return failure.message();
        }
    }

    LoopbackHttpServer server;
};

TEST_F(HttpMediaInfoLoaderTest, MovieDetailsComeFromTheVodInfoAction)
{
    server.route("/player_api.php", [](const HttpRequest& request) {
        // Full decoding turns %20 into a space but leaves a plus alone, so "pa+ss" here shows that
        // the space was sent as a plus.
        EXPECT_EQ(request.url().query(QUrl::FullyDecoded),
                  QStringLiteral("username=user&password=pa+ss&action=get_vod_info&vod_id=42"));
        EXPECT_EQ(request.header("user-agent"), QByteArray("Vexilo/0.1"));
        return HttpResponse::text(R"({"info":{"plot":"A train.","rating":"7.5"},"movie_data":{}})");
    });
    HttpMediaInfoLoader loader;
    const std::optional<MediaInfo> info = runTask(loader.movie(panel(), QStringLiteral("42")));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->plot, QStringLiteral("A train."));
    EXPECT_EQ(info->rating, 7.5);

    // An empty array in place of the info object means no details: the result is empty and nothing
    // is thrown.
    server.route("/player_api.php", HttpResponse::text(R"({"info":[],"movie_data":{}})"));
    EXPECT_FALSE(runTask(loader.movie(panel(), QStringLiteral("42"))));
}

TEST_F(HttpMediaInfoLoaderTest, SeriesListIsReadWholeAndGzipBodiesAreInflated)
{
    HttpResponse reply = HttpResponse::text(
        R"([{"name":"Dark Waters","series_id":7,"plot":"Deep."},{"name":"Solo","series_id":8,"plot":"One."}])");
    // Compressed and then cut into 16-byte chunks, the list arrives in many pieces, so it can be
    // read only by joining them and inflating the whole.
    reply.gzip = true;
    reply.chunkedEncoding = true;
    reply.chunkSize = 16;
    server.route("/player_api.php", reply);
    HttpMediaInfoLoader loader;
    const SeriesInfoMapPtr map = runTask(loader.series(panel()));
    ASSERT_TRUE(map);
    // Entries are found by the lower-case name, and the numeric series_id comes back as text.
    ASSERT_TRUE(map->find(u"dark waters"));
    EXPECT_EQ(map->find(u"dark waters")->seriesId, QStringLiteral("7"));
    EXPECT_EQ(map->find(u"solo")->plot, QStringLiteral("One."));
    EXPECT_TRUE(server.requests().first().url().query().contains("action=get_series"));
}

TEST_F(HttpMediaInfoLoaderTest, HostileAndFailedRepliesFailClearly)
{
    const QByteArray invalid = "Respuesta no válida del servidor.";
    HttpResponse stalled = HttpResponse::text(R"({"info":{"plot":"x"}})");
    // Five bytes let only {"inf through before the reply stops.
    stalled.stallAfterBytes = 5;
    // 4 MiB against the 1 MiB cap set below. A chunked reply announces no length, so the cap has
    // to be applied while the body arrives.
    HttpResponse endless = HttpResponse::text(QByteArray(4 << 20, '['));
    endless.chunkedEncoding = true;
    endless.chunkSize = 64 * 1024;
    // These 200,000 bytes fit under the cap, so it is the depth that must be refused, not the
    // size.
    QByteArray nested = QByteArray(100000, '[') + QByteArray(100000, ']');
    struct Case {
        const char* name;
        HttpResponse reply;
        QByteArray expected;
    };
    // In the UTF-8 case, C3 opens a two-byte sequence and 28 cannot continue it.
    const QList<Case> cases = {
        {"not found", HttpResponse::text("gone", 404), "El servidor respondió 404."},
        {"html", HttpResponse::text("<html><body>Panel</body></html>"), invalid},
        {"bad utf-8", HttpResponse::text("{\"info\":{\"plot\":\"\xC3\x28\"}}"), invalid},
        {"empty body", HttpResponse::text(""), invalid},
        {"endless body stopped at the cap", endless, invalid},
        {"100,000 nested arrays", HttpResponse::text(nested), invalid},
    };
    MediaInfoLoaderLimits limits;
    limits.maxMovieBody = 1 << 20;
    HttpMediaInfoLoader loader(limits);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server.route("/player_api.php", c.reply);
        EXPECT_EQ(failureOf(loader.movie(panel(), QStringLiteral("1"))), QString::fromUtf8(c.expected));
    }

    // A second loader gets the short limit. Its 300 ms end long before the 20 seconds of
    // failureOf, so the message is the loader's own.
    limits.movieTimeout = 300ms;
    HttpMediaInfoLoader impatient(limits);
    server.route("/player_api.php", stalled);
    EXPECT_EQ(failureOf(impatient.movie(panel(), QStringLiteral("1"))),
              QStringLiteral("El servidor tardó demasiado."));

    // Kept for last, since the server answers nothing from here on.
    server.setListening(false);
    EXPECT_EQ(failureOf(loader.movie(panel(), QStringLiteral("1"))),
              QStringLiteral("Sin conexión con el servidor."));
    EXPECT_EQ(failureOf(loader.series(panel())), QStringLiteral("Sin conexión con el servidor."));
}

} // namespace
