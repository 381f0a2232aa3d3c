/*
 * Checks how the service builds its tag address, what it accepts as a downloaded document and how
 * it keeps one ad ready ahead of time. Downloads run against the fixture's loopback server, and
 * whatever goes wrong there has to end as an empty optional rather than an exception. Request
 * counts on the server show what was really sent, both for the addresses that must be refused and
 * for the second prepare() that must not download again.
 */
#include <QRegularExpression>

#include "ad_test_fixture.h"

using namespace std::chrono_literals;

// Both spellings of a macro, plain and percent-encoded, get the same value within one address,
// while an unknown macro stays as it is. The timestamp is in milliseconds and must lie between the
// two clock readings taken around the call.
TEST(VastInterstitialService, FillsTheTagMacrosAfreshEachTime)
{
    VastInterstitialService ads(
        "https://ads.example/"
        "tag?a=[TIMESTAMP]&b=%5BTIMESTAMP%5D&c=[CACHEBUSTER]&d=%5BCACHEBUSTER%5D&e=[OTHER]");
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    const QString first = ads.tagUrl();
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    const QRegularExpression shape(
        "^https://ads\\.example/tag\\?a=(\\d+)&b=(\\d+)&c=(\\d+)&d=(\\d+)&e=\\[OTHER\\]$");
    const QRegularExpressionMatch match = shape.match(first);
    ASSERT_TRUE(match.hasMatch()) << first.toStdString();
    EXPECT_GE(match.captured(1).toLongLong(), before);
    EXPECT_LE(match.captured(1).toLongLong(), after);
    EXPECT_EQ(match.captured(1), match.captured(2));
    EXPECT_LT(match.captured(3).toLongLong(), 1073741824);
    EXPECT_EQ(match.captured(3), match.captured(4));

    QSet<QString> busters;
    for (int i = 0; i < 20; ++i)
        busters.insert(shape.match(ads.tagUrl()).captured(3));
    // Twenty draws need only two different values between them, so a chance repeat does not fail
    // the test.
    EXPECT_GT(busters.size(), 1);
    EXPECT_EQ(VastInterstitialService(QString()).tagUrl(), QString());
}

TEST_F(AdTestFixture, GetsTheBodyOfA200Only)
{
    server.route("/ok", HttpResponse::text("<VAST/>"));
    server.route("/gone", HttpResponse::text("<VAST/>", 410));
    server.route("/moved", [this](const HttpRequest&) {
        HttpResponse response = HttpResponse::text("", 302);
        return response.withHeader("Location", server.url("/ok").toEncoded());
    });
    // Three mebibytes sent as twelve chunks of 256 KiB. Chunked transfer announces no total
    // length, so a size limit can act only on the bytes as they arrive.
    HttpResponse huge;
    huge.body = QByteArray(3 * 1024 * 1024, 'x');
    huge.chunkedEncoding = true;
    huge.chunkSize = 256 * 1024;
    server.route("/huge", huge);
    VastInterstitialService ads({});

    EXPECT_EQ(runTask(ads.get(server.url("/ok").toString())), QString("<VAST/>"));
    EXPECT_EQ(runTask(ads.get(server.url("/moved").toString())), QString("<VAST/>"));
    EXPECT_EQ(runTask(ads.get(server.url("/gone").toString())), std::nullopt);
    EXPECT_EQ(runTask(ads.get(server.url("/nothing-here").toString())), std::nullopt);
    EXPECT_EQ(runTask(ads.get(server.url("/huge").toString())), std::nullopt);
    EXPECT_EQ(runTask(ads.get(QStringLiteral("http://127.0.0.1:1/")), 10s), std::nullopt);
    EXPECT_EQ(server.requests().constFirst().header("user-agent"), "Vexilo/1.0");
}

// The file exists and holds a document, so an empty result can come only from its kind of address,
// not from a failed read. The refused pings go out first; once the web ping has arrived, a total
// of one request shows that they sent nothing.
TEST_F(AdTestFixture, ReachesNothingButTheWeb)
{
    const QString file = writeFile("vast.xml", "<VAST/>");
    VastInterstitialService ads(QUrl::fromLocalFile(file).toString());
    EXPECT_EQ(runTask(ads.get(QUrl::fromLocalFile(file).toString())), std::nullopt);
    EXPECT_EQ(runTask(ads.get("data:text/xml,<VAST/>")), std::nullopt);
    EXPECT_EQ(runTask(ads.load()), std::nullopt);

    // Pings: only web addresses are requested.
    server.route("/ping", HttpResponse::text(""));
    ads.ping(QUrl::fromLocalFile(file).toString());
    ads.ping("javascript:alert(1)");
    ads.ping(server.url("/ping").toString());
    EXPECT_TRUE(spinUntil([&] { return server.requestCount("/ping") == 1; }, 5s));
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(AdTestFixture, PrepareLoadsOneAdAheadForTheNextShow)
{
    serveDocument("/tag", inlineDocument("/clip.mp4"));
    auto ads = service("/tag");
    runTask(ads->prepare(), 10s);
    runTask(ads->prepare(), 10s); // already loaded: no second request
    EXPECT_EQ(server.requestCount("/tag"), 1);
    EXPECT_TRUE(ads->hasPendingLoad());

    std::optional<VastAd> shown;
    // Takes the place of the ad screen: it keeps the ad it was given and answers false, which
    // show() must hand back to its caller.
    ads->setPresenter([&shown](VastAd ad, std::function<void(const QString&)>) -> QCoro::Task<bool> {
        shown = ad;
        co_return false;
    });
    EXPECT_FALSE(runTask(ads->show(), 10s));
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->mediaUrl, server.url("/clip.mp4").toString());
    EXPECT_EQ(shown->duration, 5s);
}
