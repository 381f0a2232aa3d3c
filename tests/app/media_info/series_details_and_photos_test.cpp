/*
 * Checks two asynchronous lookups, series details from a panel and photos of people from a
 * page-summary service, against HTTP servers on the loopback address. The coroutine helpers start
 * several lookups before awaiting the first, so that the tests can see which ones share a request.
 * runTask drives a lookup to its end under a 20 s limit, then the tests compare the answer with
 * the requests the server recorded. Those counts tell a remembered answer from one that was asked
 * for again.
 */
#include "app/media_info/person_photos.h"
#include "app/media_info/series_detail_loader.h"

#include "tests/support/loopback_http_server.h"
#include "tests/support/run_task.h"
#include "tests/support/test_tls.h"

#include <QTest>
#include <QUrlQuery>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The episode sits under season "1" in the reply, but the loaded detail is looked up by episode
// id, "501".
const QByteArray seriesInfoReply =
    R"({"info":{"cast":"Ana Gil, Luis Paz"},"episodes":{"1":[{"id":"501","episode_num":1,"title":"Piloto",)"
    R"("info":{"plot":"Empieza.","movie_image":"https://img.test/501.jpg"}}]}})";

QCoro::Task<QList<std::optional<SeriesDetail>>> seriesLoadTwice(SeriesDetailLoader* loader, XtreamApi panel)
{
    // Both loads are started before the first await. Awaiting one before starting the other would
    // test a stored answer, not two callers sharing a request in flight.
    auto first = loader->load(panel, QStringLiteral("7"));
    auto second = loader->load(panel, QStringLiteral("7"));
    std::optional<SeriesDetail> a = co_await std::move(first);
    std::optional<SeriesDetail> b = co_await std::move(second);
    co_return QList<std::optional<SeriesDetail>>{a, b};
}

QCoro::Task<QList<std::optional<QString>>> photosOf(PersonPhotos* photos, QStringList names)
{
    // The tasks are kept in the order of the names and awaited in that order, so answers[i]
    // belongs to names[i] whichever reply comes first.
    std::vector<QCoro::Task<std::optional<QString>>> asking;
    for (const QString& name : names) asking.push_back(photos->photoOf(name));
    QList<std::optional<QString>> answers;
    for (auto& task : asking) {
        std::optional<QString> answer = co_await std::move(task);
        answers.append(answer);
    }
    co_return answers;
}

// The arguments are pasted into the JSON unescaped, so a quote or backslash in them would change
// or break the reply.
QByteArray photoSummary(const char* type, const char* description, const QByteArray& source)
{
    return QByteArray(R"({"type":")") + type + R"(","description":")" + description +
           R"(","thumbnail":{"source":")" + source + R"(","width":200}})";
}

int seriesInfoRequests(const LoopbackHttpServer& server)
{
    int count = 0;
    // The comparison adds 1 or 0, so requests with another action, or none, are not counted.
    for (const HttpRequest& request : server.requests())
        count += QUrlQuery(request.url()).queryItemValue("action") == "get_series_info";
    return count;
}

} // namespace

TEST(SeriesDetailLoaderTest, SharesOneRequestAndForgetsFailures)
{
    LoopbackHttpServer panel;
    int status = 200;
    panel.route("/player_api.php", [&status](const HttpRequest&) {
        HttpResponse reply = HttpResponse::text(seriesInfoReply, status);
        // The delay keeps the first request unanswered while the second load starts.
        reply.headerDelayMs = 50;
        return reply;
    });
    SeriesDetailLoader loader;
    const XtreamApi account(panel.url("/").toString(), "user", "pass");
    const QList<std::optional<SeriesDetail>> both = runTask(seriesLoadTwice(&loader, account), 20s);
    ASSERT_TRUE(both[0] && both[1]);
    EXPECT_EQ(both[0]->cast, QStringLiteral("Ana Gil, Luis Paz"));
    EXPECT_EQ(both[1]->episodes.value("501").title, QStringLiteral("Piloto"));
    EXPECT_EQ(seriesInfoRequests(panel), 1);
    EXPECT_EQ(panel.requests().front().header("user-agent"), "Vexilo/0.1");
    // Another account on the same panel shares the answer.
    const XtreamApi second(panel.url("/").toString(), "other", "secret");
    // The credentials differ but the panel address and series id are the same, and the count below
    // stays at 1.
    EXPECT_TRUE(runTask(loader.load(second, "7"), 20s));
    EXPECT_EQ(seriesInfoRequests(panel), 1);

    // Another panel with the same series id is asked; a 500 gives nothing and is asked again.
    LoopbackHttpServer failing;
    failing.route("/player_api.php", HttpResponse::text("{}", 500));
    const XtreamApi broken(failing.url("/").toString(), "user", "pass");
    EXPECT_FALSE(runTask(loader.load(broken, "7"), 20s));
    EXPECT_FALSE(runTask(loader.load(broken, "7"), 20s));
    // Two failed loads make two requests: a failure is not kept as an answer.
    EXPECT_EQ(seriesInfoRequests(failing), 2);
    // Not JSON: nothing either.
    failing.route("/player_api.php", HttpResponse::text("{\"info\":"));
    EXPECT_FALSE(runTask(loader.load(broken, "7"), 20s));
}

class PersonPhotosTest : public ::testing::Test {
protected:
    PersonPhotosTest() : service(TestTlsIdentity::loopback())
    {
        TestTlsIdentity::loopback().trustInThisProcess();
        picture = service.url("/thumb/ana.jpg").toString().toUtf8();
        // The title is what follows the 26-character prefix. The replies are looked up when a
        // request arrives, so a test can fill them after construction but must do so before
        // asking. A title without an entry gets an actress with a thumbnail, which yields a photo.
        service.route("*", [this](const HttpRequest& request) {
            const QByteArray title = request.path.mid(QByteArray("/api/rest_v1/page/summary/").size());
            HttpResponse reply = HttpResponse::text(replies.value(title, photoSummary("standard", "Spanish actress", picture)));
            if (title == "Slow") reply.headerDelayMs = 1500;
            // The body is still the default one that would give a photo, so the status alone makes
            // this a miss.
            if (title == "Missing") reply.status = 404;
            return reply;
        });
    }

    // A busy machine can take seconds over a loopback TLS handshake: only the slow-reply case
    // gives a short time limit, shorter than the reply's delay.
    PersonPhotoSettings settings(std::chrono::milliseconds timeout = 20s) const
    {
        PersonPhotoSettings settings;
        // The port is read from the running server, as the client has to reach this very instance.
        settings.service = QUrl(QStringLiteral("https://127.0.0.1:%1").arg(service.port()));
        settings.site = QUrl("https://vexilon.test");
        settings.timeout = timeout;
        return settings;
    }

    LoopbackHttpServer service;
    QByteArray picture;
    QHash<QByteArray, QByteArray> replies;
};

TEST_F(PersonPhotosTest, AsksOncePerNameOverHttpsWithTheNameAlone)
{
    PersonPhotos photos(settings());
    const QList<std::optional<QString>> answers =
        runTask(photosOf(&photos, {"Ana  María", "ana  maría", " Ana  María", "Missing"}), 20s);
    EXPECT_EQ(answers[0], QString::fromUtf8(picture));
    EXPECT_EQ(answers[1], answers[0]);
    EXPECT_EQ(answers[2], answers[0]);
    EXPECT_FALSE(answers[3]);
    const QList<HttpRequest> requests = service.requests();
    ASSERT_EQ(requests.size(), 3);
    // Case-sharing names are one request; a leading blank is another key with the same title.
    QList<QByteArray> targets;
    for (const HttpRequest& request : requests) targets.append(request.target);
    // The lookups run at the same time and may arrive in any order, so the targets are sorted
    // before comparing.
    std::sort(targets.begin(), targets.end());
    // Both blanks inside the name become underscores, and "í" is sent as its UTF-8 bytes C3 AD,
    // percent-encoded. The leading blank of the third name does not reach the title.
    EXPECT_EQ(targets, (QList<QByteArray>{"/api/rest_v1/page/summary/Ana__Mar%C3%ADa",
                                          "/api/rest_v1/page/summary/Ana__Mar%C3%ADa",
                                          "/api/rest_v1/page/summary/Missing"}));
    EXPECT_EQ(requests[0].header("user-agent"), "Vexilo/0.1 (https://vexilon.test)");
    EXPECT_EQ(requests[0].header("accept"), "application/json");
    // The blank becomes an underscore, while the apostrophe, brackets and other marks here stay
    // unencoded.
    EXPECT_EQ(PersonPhotos::summaryPath("O'Neil (actor)!*~"), "/api/rest_v1/page/summary/O'Neil_(actor)!*~");
    // Misses are remembered.
    EXPECT_FALSE(runTask(photos.photoOf("Missing"), 20s));
    EXPECT_EQ(service.requests().size(), 3);
}

TEST_F(PersonPhotosTest, OnlyAPersonsPageWithAnHttpsThumbnailGivesAPhoto)
{
    // Rows differ from a good summary in such things as the page type, the description, the
    // thumbnail or the JSON shape. "Upper" shows that an https scheme in capitals is refused,
    // though capitals in a description are another matter.
    const struct {
        const char* name;
        QByteArray reply;
        bool photo;
    } cases[] = {
        {"Disambig", photoSummary("disambiguation", "actor", "https://img.test/a.jpg"), false},
        {"Town", photoSummary("standard", "Town in Spain", "https://img.test/a.jpg"), false},
        {"Plain", photoSummary("standard", "American ACTOR", "http://img.test/a.jpg"), false},
        {"Upper", photoSummary("standard", "American actor", "HTTPS://img.test/a.jpg"), false},
        {"Models", photoSummary("standard", "Supermodels and voices", "https://img.test/a.jpg"), true},
        {"NoThumb", R"({"type":"standard","description":"singer"})", false},
        {"List", R"(["standard"])", false},
        {"Broken", "{\"type\":\"standard\",\"description\":\"actor\xff\"}", false},
    };
    PersonPhotos photos(settings());
    // Filled before the first question: without its entry a name would get the default summary and
    // so a photo, failing the rows that expect none.
    for (const auto& c : cases) replies.insert(c.name, c.reply);
    for (const auto& c : cases) EXPECT_EQ(runTask(photos.photoOf(c.name), 20s).has_value(), c.photo) << c.name;
}

TEST_F(PersonPhotosTest, ASlowReplyGivesNothingForGood)
{
    PersonPhotos photos(settings(700ms));
    EXPECT_FALSE(runTask(photos.photoOf("Slow"), 20s));
    // The lookup gives up after about 700 ms and the reply is due at 1500 ms. Waiting 1200 ms more
    // passes that moment, so the second question shows that a late reply does not replace the
    // remembered miss. "slow" shares the key of "Slow", hence one request.
    QTest::qWait(1200);
    EXPECT_FALSE(runTask(photos.photoOf("slow"), 20s));
    EXPECT_EQ(service.requests().size(), 1);
}

TEST_F(PersonPhotosTest, WithoutAServiceNothingIsAsked)
{
    // Neither object here is built from settings(), so the fixture's server address is not passed
    // to them, and its empty request list confirms it was not contacted.
    PersonPhotos photos;
    EXPECT_FALSE(runTask(photos.photoOf("Ana María"), 20s));
    PersonPhotos built(PersonPhotoSettings::ofBuild());
    EXPECT_FALSE(runTask(built.photoOf("Ana María"), 20s));
    EXPECT_TRUE(service.requests().isEmpty());
}
