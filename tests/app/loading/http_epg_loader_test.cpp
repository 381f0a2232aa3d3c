/*
 * Checks how guides are downloaded, unpacked, parsed and merged from one or several addresses,
 * with a local server giving the answers. Each case builds a loader with limits that are roomy
 * except for the one under test, runs the load and compares either the guide or the message of its
 * failure. Size is limited on the wire, after inflation and as a ratio between the two. The last
 * tests look at what is logged and at loads cancelled or left by a destroyed loader.
 */
#include "app/loading/http_epg_loader.h"

#include "core/epg/epg_load_exception.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/run_task.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <zlib.h>

using namespace std::chrono_literals;

namespace {

// The real limits stay the defaults and are never waited for.
// For cases that are not about time: a busy machine may take seconds to answer on loopback.
const EpgFetchLimits roomyLimits{
    .headTimeout = 20s, .idleTimeout = 20s, .totalTimeout = 60s, .maxBytes = 1 << 20};

// Roomy limits but one short time limit: the one the case is about.
EpgFetchLimits withHeadTimeout(std::chrono::milliseconds timeout)
{
    EpgFetchLimits limits = roomyLimits;
    limits.headTimeout = timeout;
    return limits;
}
EpgFetchLimits withIdleTimeout(std::chrono::milliseconds timeout)
{
    EpgFetchLimits limits = roomyLimits;
    limits.idleTimeout = timeout;
    return limits;
}
EpgFetchLimits withTotalTimeout(std::chrono::milliseconds timeout)
{
    EpgFetchLimits limits = roomyLimits;
    limits.totalTimeout = timeout;
    return limits;
}

// The id doubles as display name, and the programme lasts one hour from noon UTC. Two guides made
// with the same channel therefore describe the same channel at the same time, which the merge test
// relies on.
QByteArray guideXml(const QByteArray& channel = "a", const QByteArray& title = "Show")
{
    return "<?xml version=\"1.0\"?><tv><channel id=\"" + channel + "\"><display-name>" + channel +
           "</display-name></channel><programme channel=\"" + channel +
           "\" start=\"20240301120000 +0000\" stop=\"20240301130000 +0000\"><title>" + title +
           "</title></programme></tv>";
}

// loadWith fills one of the two: a guide with an empty failure, or a null guide with a text.
struct Result {
    EpgGuidePtr guide;
    QString failure; // the message of an EpgLoadException, or the type of another error
};

Result loadWith(HttpEpgLoader& loader, const QList<QUrl>& urls, EpgFilter filter = {})
{
    Result result;
    // The loader's own exception is caught first for its message. Another error is turned into its
    // type name, so that an unexpected one shows up in the failed comparison instead of ending the
    // test early.
    try {
        result.guide = runTask(loader.load(urls, std::move(filter)), 20s);
    } catch (const EpgLoadException& e) {
        result.failure = e.message();
    } catch (const std::exception& e) {
        result.failure = QString::fromUtf8(typeid(e).name());
    }
    return result;
}

// A gzip member holding `size` blanks, for bodies that inflate far beyond their size.
QByteArray blanksMember(int size)
{
    return gzipBytes(QByteArray(size, ' '));
}

} // namespace

TEST(HttpEpgLoader, SingleUrlCases)
{
    LoopbackHttpServer server;
    const QByteArray xml = guideXml();
    // 4009 bytes in pieces of 100 take 41 pieces, about 4 s. That passes the 2000 ms total limit
    // of its case while the gaps of 100 ms stay far below the idle limit.
    QByteArray drip = "<tv>" + QByteArray(4000, ' ') + "</tv>";
    HttpResponse dripping = HttpResponse::text(drip);
    dripping.chunkSize = 100;
    dripping.chunkDelayMs = 100;
    HttpResponse stalled = HttpResponse::text(xml);
    stalled.stallAfterBytes = 10;
    HttpResponse slowHead = HttpResponse::text(xml);
    slowHead.headerDelayMs = 800;
    // A whole document, then the connection ends short of the announced length.
    HttpResponse cut = HttpResponse::text(xml + QByteArray(1000, ' '));
    // A parser would be content with what arrives, so the case shows that a complete document does
    // not make up for a body shorter than announced.
    cut.closeAfterBytes = xml.size();
    HttpResponse encoded = HttpResponse::text(xml);
    encoded.gzip = true;
    // Two layers: the file itself is gzip, and the transfer compresses it once more. Both have to
    // be undone before parsing.
    HttpResponse doubleEncoded = HttpResponse::text(gzipBytes(xml));
    doubleEncoded.gzip = true;
    // The two tags take 4 + 5 = 9 bytes, so the body is exactly 1 << 20 bytes, the value of
    // maxBytes. The limit is inclusive: this body passes, and the same one with a blank added does
    // not.
    const QByteArray exact = "<tv>" + QByteArray((1 << 20) - 9, ' ') + "</tv>";
    QByteArray bomb;
    const QByteArray member = blanksMember(8 << 20);
    for (int i = 0; i < 4; ++i)
        bomb += member; // 32 MiB inflated, past the cap set below

    struct Case {
        const char* path;
        HttpResponse response;
        QString expected; // empty: a guide
        int programmes = 0;
        EpgFetchLimits limits = roomyLimits;
    };
    // The "/concatenated" body is cut after 20 bytes, between the '?' and the '>' that close the
    // XML declaration, so only the joined text of both gzip members is well formed. "/one-byte" is
    // shorter than the two-byte gzip signature.
    const Case cases[] = {
        {"/plain", HttpResponse::text(xml), {}, 1},
        {"/encoded", encoded, {}, 1},
        {"/octets",
         HttpResponse::text(gzipBytes(xml)).withHeader("Content-Type", "application/octet-stream"),
         {},
         1},
        {"/gz-encoded", doubleEncoded, {}, 1},
        {"/concatenated", HttpResponse::text(gzipBytes(xml.left(20)) + gzipBytes(xml.mid(20))), {}, 1},
        {"/one-byte", HttpResponse::text("<"), "No se pudo descargar la guía."},
        {"/404", HttpResponse::text("gone", 404), "El servidor respondió 404."},
        {"/500", HttpResponse::text("oops", 500), "El servidor respondió 500."},
        {"/stall", stalled, "La guía dejó de llegar.", 0, withIdleTimeout(300ms)},
        {"/drip", dripping, "La guía tardó demasiado en descargarse.", 0, withTotalTimeout(2000ms)},
        {"/exact", HttpResponse::text(exact), {}, 0},
        {"/one-more", HttpResponse::text(exact + ' '), "La guía es demasiado grande."},
        {"/bomb", HttpResponse::text(bomb), "La guía es demasiado grande."},
        {"/slow-head", slowHead, "No se pudo descargar la guía.", 0, withHeadTimeout(300ms)},
        {"/cut", cut, "No se pudo descargar la guía."},
    };
    for (const Case& c : cases) {
        EpgFetchLimits limits = c.limits;
        // Set for every case, but only "/bomb" reaches it: 32 MiB against 16 MiB.
        limits.maxInflatedBytes = 16 << 20;
        HttpEpgLoader loader(limits);
        server.route(c.path, c.response);
        const Result result = loadWith(loader, {server.url(QString::fromLatin1(c.path))});
        if (c.expected.isEmpty()) {
            ASSERT_TRUE(result.guide) << c.path << " " << result.failure.toStdString();
            EXPECT_EQ(result.guide->programmeCount(), c.programmes) << c.path;
        } else {
            EXPECT_FALSE(result.guide) << c.path;
            EXPECT_EQ(result.failure, c.expected) << c.path;
        }
    }
}

TEST(HttpEpgLoader, InflatingStopsAtTheTotalLimit)
{
    LoopbackHttpServer server;
    QByteArray bomb;
    const QByteArray member = blanksMember(64 << 20);
    for (int i = 0; i < 256; ++i)
        bomb += member; // 16 GiB of blanks from a small body
    server.route("/bomb", HttpResponse::text(bomb));
    EpgFetchLimits limits = roomyLimits;
    // Exactly the size of the body, so the wire limit is met but not passed.
    limits.maxBytes = bomb.size();
    // 17 GiB lies just above the 16 GiB in the body. The cast is needed because 17 << 30 does not
    // fit a 32-bit int.
    limits.maxInflatedBytes = qint64(17) << 30;
    limits.headTimeout = limits.idleTimeout = limits.totalTimeout = 60s;
    HttpEpgLoader loader(limits);
    // Neither the wire nor the inflated total passes its cap and the time limit gives another
    // message: only the ratio can stop it, and it does long before the whole bomb is inflated.
    EXPECT_EQ(loadWith(loader, {server.url("/bomb")}).failure, "La guía es demasiado grande.");
}

TEST(HttpEpgLoader, EveryInflationStageHasTheSameLimits)
{
    // 12 MiB of blanks in a guide: below the total cap, far past the ratio a real guide has.
    const QByteArray sparse = "<tv>" + QByteArray(12 << 20, ' ') + "</tv>";
    HttpResponse encoded = HttpResponse::text(gzipBytes(sparse));
    encoded.gzip = true; // gzip-encoded once more on the wire
    HttpResponse encodedOnly = HttpResponse::text(sparse);
    encodedOnly.gzip = true;
    // The blanks come out at a different stage in each case: from the file's gzip, from the
    // transfer encoding, from a second gzip inside the first, or from a file inside the transfer
    // encoding. The verdict must not depend on which.
    const std::pair<const char*, HttpResponse> cases[] = {
        {"/raw", HttpResponse::text(gzipBytes(sparse))},
        {"/encoded", encodedOnly},
        {"/gz-in-gz", HttpResponse::text(gzipBytes(gzipBytes(sparse)))},
        {"/gz-encoded", encoded},
    };
    LoopbackHttpServer server;
    EpgFetchLimits limits = roomyLimits;
    // Both caps are above the 12 MiB of text, so size alone cannot refuse these bodies.
    limits.maxBytes = 64 << 20;
    limits.maxInflatedBytes = 64 << 20;
    // One loader serves all the cases, so a refusal must leave it fit for the next load.
    HttpEpgLoader loader(limits);
    for (const auto& [path, response] : cases) {
        server.route(path, response);
        EXPECT_EQ(loadWith(loader, {server.url(path)}).failure, "La guía es demasiado grande.") << path;
    }
}

TEST(HttpEpgLoader, SeveralUrls)
{
    LoopbackHttpServer server;
    HttpResponse slowHead = HttpResponse::text(guideXml());
    slowHead.headerDelayMs = 30000; // never in time
    server.route("/a", HttpResponse::text(guideXml("a", "First")));
    // Only the display name changes to "B"; the channel id stays "a", so the merge sees the same
    // channel twice.
    server.route("/b",
                 HttpResponse::text(guideXml("a", "Second").replace("<display-name>a", "<display-name>B")));
    server.route("/404", HttpResponse::text("", 404));
    server.route("/500", HttpResponse::text("", 500));
    server.route("/slow", slowHead);
    HttpEpgLoader loader(withHeadTimeout(3s));

    // The loader logs to stderr. googletest holds one capture at a time, so it is ended before the
    // next begins.
    testing::internal::CaptureStderr();
    const Result fallback = loadWith(loader, {server.url("/404"), server.url("/a")});
    const QString log = QString::fromStdString(testing::internal::GetCapturedStderr());
    ASSERT_TRUE(fallback.guide);
    EXPECT_EQ(fallback.guide->programmeCount(), 1);
    // The first address fails and is logged once; the second still gives a guide, so the load as a
    // whole succeeds.
    EXPECT_EQ(log.count("Guía: fallo "), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("Guía: fallo EpgLoadException: El servidor respondió 404."))
        << log.toStdString();
    EXPECT_TRUE(log.contains("Guía: 1 programas de 1 canales; descarga y proceso 0 s")) << log.toStdString();

    // When every address fails, the failure reported is that of the last in the list: "/slow" then
    // "/500" gives the 500 message, the reverse order gives the one for missing headers. An empty
    // list gives the general message.
    EXPECT_EQ(loadWith(loader, {server.url("/slow"), server.url("/500")}).failure,
              "El servidor respondió 500.");
    EXPECT_EQ(loadWith(loader, {server.url("/500"), server.url("/slow")}).failure,
              "No se pudo descargar la guía.");
    EXPECT_EQ(loadWith(loader, {}).failure, "No se pudo descargar la guía.");

    const Result merged = loadWith(loader, {server.url("/a"), server.url("/b")});
    ASSERT_TRUE(merged.guide);
    // Both programmes stay although their times are equal, in the order of the addresses, while
    // the channel entry of the later guide replaces the earlier one.
    ASSERT_EQ(merged.guide->programmesFor("a").size(), 2);
    EXPECT_EQ(merged.guide->channels().first().displayNames, QStringList{"B"}); // the later channel
    EXPECT_EQ(merged.guide->programmesFor("a")[0].title, "First");

    // A filter that matches nothing gives an empty guide, not a failure.
    const Result none = loadWith(loader, {server.url("/a")}, EpgFilter{QSet<QString>{"zz"}, {}, {}, {}});
    ASSERT_TRUE(none.guide);
    EXPECT_TRUE(none.guide->isEmpty());
}

TEST(HttpEpgLoader, RequestsAndLogsSafely)
{
    LoopbackHttpServer server;
    server.route("/guide.xml", HttpResponse::text(guideXml()));
    HttpEpgLoader loader(roomyLimits);
    testing::internal::CaptureStderr();
    // The second address has no route, so that its failure reaches the log; its query carries the
    // credentials that must not.
    loadWith(loader, {server.url("/guide.xml"), server.url("/missing?username=me&password=secret")});
    const QString log = QString::fromStdString(testing::internal::GetCapturedStderr());
    EXPECT_FALSE(log.contains("secret")) << log.toStdString();
    // Either form will do: the link replaced by its host alone, or no link in the log.
    EXPECT_TRUE(log.contains("[enlace: 127.0.0.1]") || !log.contains("http")) << log.toStdString();
    const QList<HttpRequest> requests = server.requests();
    // Both addresses are fetched: a guide from the first does not end the load.
    ASSERT_EQ(requests.size(), 2);
    for (const HttpRequest& request : requests) {
        EXPECT_EQ(request.method, "GET");
        EXPECT_EQ(request.header("user-agent"), "Vexilo/0.1");
    }
}

TEST(HttpEpgLoader, CancelAndDestroyMidBody)
{
    LoopbackHttpServer server;
    HttpResponse slow = HttpResponse::text("<tv>" + QByteArray(100000, ' ') + "</tv>");
    slow.chunkSize = 100;
    slow.chunkDelayMs = 100; // 100 s of body: only a cancel ends it within the checks below
    server.route("/slow", slow);
    EpgFetchLimits limits = roomyLimits;
    limits.headTimeout = limits.idleTimeout = 60s;
    limits.totalTimeout = 120s;
    {
        HttpEpgLoader loader(limits);
        auto task = loader.load({server.url("/slow")}, {});
        // Fires from the event loop that runTask turns below, when the body is already under way.
        QTimer::singleShot(300, [&loader] { loader.cancel(); });
        QElapsedTimer clock;
        clock.start();
        // A cancel has an exception type of its own, so callers can tell it from a failed
        // download.
        EXPECT_THROW(runTask(std::move(task), 60s), EpgLoadCancelled);
        EXPECT_LT(clock.elapsed(), 30000);
    }
    {
        auto loader = std::make_unique<HttpEpgLoader>(limits);
        auto task = loader->load({server.url("/slow")}, {});
        // Without this wait the loader might be destroyed before its request had gone out.
        spinUntil([&] { return server.requestCount("/slow") > 0; }, 30s);
        QElapsedTimer clock;
        clock.start();
        loader.reset(); // stops and joins the worker
        EXPECT_LT(clock.elapsed(), 30000);
        // The task outlives its loader and must still come to an end, with the same exception as a
        // cancel.
        EXPECT_THROW(runTask(std::move(task), 30s), EpgLoadCancelled);
    }
}
