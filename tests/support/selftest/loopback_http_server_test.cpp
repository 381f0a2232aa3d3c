/*
 * Checks the test helpers themselves: the loopback HTTP server, the port that never answers, and
 * the functions that run coroutines from plain test code. The network tests send real requests
 * through fetch(), and runTask() turns the event loop until each reply has finished. Failures come
 * back as values in Fetched rather than as exceptions, so a test can assert on the exact network
 * error.
 */
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>
#include <gtest/gtest.h>

#include "tests/support/loopback_http_server.h"
#include "tests/support/run_task.h"

namespace {

// status stays 0 when no HTTP response arrived, since the missing attribute converts to 0.
struct Fetched {
    int status = 0;
    QByteArray body;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
};

// Parameters are taken by value because the coroutine outlives the call expression that made its
// arguments. An empty range sends no Range header, and a timeout of 0 leaves the transfer without
// a limit of its own.
QCoro::Task<Fetched> fetch(QUrl url, QByteArray range = {}, int transferTimeoutMs = 0)
{
    // The coroutine resumes inside the reply's finished() signal, so the reply and its manager
    // must outlive this frame: delete them later, never directly.
    auto* manager = new QNetworkAccessManager;
    QNetworkRequest request(url);
    if (!range.isEmpty()) request.setRawHeader("Range", range);
    if (transferTimeoutMs > 0) request.setTransferTimeout(transferTimeoutMs);
    QNetworkReply* reply = manager->get(request);
    co_await reply;
    Fetched fetched{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                    reply->error()};
    reply->deleteLater();
    manager->deleteLater();
    co_return fetched;
}

} // namespace

TEST(LoopbackHttpServer, ServesBodiesInEveryShape)
{
    LoopbackHttpServer server;
    // 10,000 bytes, so a chunk size of 1,000 splits the body into ten pieces and the client has to
    // join them again.
    const QByteArray body = QByteArray("0123456789").repeated(1000);
    HttpResponse slowChunks = HttpResponse::text(body);
    slowChunks.chunkSize = 1000;
    slowChunks.chunkDelayMs = 2;
    slowChunks.chunkedEncoding = true;
    HttpResponse zipped = HttpResponse::text(body);
    zipped.gzip = true;
    server.route("/plain", HttpResponse::text(body));
    server.route("/chunks", slowChunks);
    server.route("/gzip", zipped);
    server.route("/status", HttpResponse::text("gone", 503));

    EXPECT_EQ(runTask(fetch(server.url("/plain"))).body, body);
    EXPECT_EQ(runTask(fetch(server.url("/chunks"))).body, body);
    EXPECT_EQ(runTask(fetch(server.url("/gzip"))).body, body); // Qt inflates gzip itself
    EXPECT_EQ(runTask(fetch(server.url("/status"))).status, 503);
    EXPECT_EQ(runTask(fetch(server.url("/missing"))).status, 404);
    // /plain was fetched once above, so requests for the other paths must not be counted here.
    EXPECT_EQ(server.requestCount("/plain"), 1);
}

TEST(LoopbackHttpServer, AnswersRangesAndStalls)
{
    LoopbackHttpServer server;
    HttpResponse ranged = HttpResponse::text("abcdefghij");
    ranged.honourRange = true;
    HttpResponse stalled = HttpResponse::text(QByteArray(4096, 'x'));
    stalled.stallAfterBytes = 100;
    server.route("/file", ranged);
    server.route("/stall", stalled);

    // Offsets count from 0, so of the ten bytes the range from 4 onwards leaves the six from e to
    // j.
    const Fetched part = runTask(fetch(server.url("/file"), "bytes=4-"));
    EXPECT_EQ(part.status, 206);
    EXPECT_EQ(part.body, "efghij");

    // The client gives up after 300 ms, well inside runTask's default ten seconds, so the stall
    // shows as a cancelled reply and not as TaskTimeout. The route was registered without a query
    // and still matches, while the recorded target keeps it.
    const Fetched stuck = runTask(fetch(server.url("/stall?x=1"), {}, 300));
    EXPECT_EQ(stuck.error, QNetworkReply::OperationCanceledError);
    EXPECT_EQ(server.requests().last().target, "/stall?x=1");
}

TEST(LoopbackHttpServer, ResetsAndStopsListeningOnRequest)
{
    LoopbackHttpServer server;
    HttpResponse reset = HttpResponse::text(QByteArray(64 * 1024, 'x'));
    reset.resetAfterBytes = 1000;
    server.route("/reset", reset);
    server.route("/plain", HttpResponse::text("ok"));

    const Fetched cut = runTask(fetch(server.url("/reset")));
    // Which error a cut connection gives is left open; what counts is that there is one and that
    // fewer than the 65,536 bytes arrived.
    EXPECT_NE(cut.error, QNetworkReply::NoError);
    EXPECT_LT(cut.body.size(), 64 * 1024);

    server.setListening(false);
    EXPECT_EQ(runTask(fetch(server.url("/plain"))).error, QNetworkReply::ConnectionRefusedError);
    server.setListening(true);
    // The route registered before the pause is still served once listening resumes.
    EXPECT_EQ(runTask(fetch(server.url("/plain"))).body, "ok");
}

TEST(UnansweredPort, NeverCompletesAConnection)
{
    UnansweredPort silent;
    ASSERT_NE(silent.port(), 0);
    // Still connecting when the client's own limit ends it.
    const Fetched fetched = runTask(fetch(silent.url(), {}, 300), std::chrono::seconds(10));
    // No response line ever came, so there is no status to read.
    EXPECT_EQ(fetched.status, 0);
    EXPECT_EQ(fetched.error, QNetworkReply::OperationCanceledError);
}

TEST(RunTask, RethrowsAndTimesOut)
{
    auto failing = []() -> QCoro::Task<int> {
        // Suspending first makes the exception arise while the event loop is running, after
        // runTask() has already got its wrapper task back.
        co_await QCoro::sleepFor(std::chrono::milliseconds(5));
        throw std::runtime_error("boom");
    };
    EXPECT_THROW(runTask(failing()), std::runtime_error);

    auto slow = []() -> QCoro::Task<int> {
        co_await QCoro::sleepFor(std::chrono::seconds(5));
        co_return 1;
    };
    // The task needs 5 s and the limit is 50 ms, so the wait ends with the task still suspended.
    EXPECT_THROW(runTask(slow(), std::chrono::milliseconds(50)), TaskTimeout);
}

// An object let go from the test's own code, outside any event, is deleted while a test waits,
// as the program's event loop would delete it.
TEST(RunTask, WaitsDeliverDeletionsPostedByTheTest)
{
    // QPointer turns null when its object is destroyed, which makes the deletion observable.
    QPointer<QObject> waitedFor = new QObject;
    waitedFor->deleteLater();
    EXPECT_TRUE(spinUntil([&] { return waitedFor.isNull(); }, std::chrono::seconds(2)));

    QPointer<QObject> letGo = new QObject;
    letGo->deleteLater();
    // The sleep keeps the task unfinished when runTask() first checks it, so the loop turns at
    // least once; a task that was already done would skip the turn that delivers the deletion.
    auto brief = []() -> QCoro::Task<void> { co_await QCoro::sleepFor(std::chrono::milliseconds(20)); };
    runTask(brief());
    EXPECT_TRUE(letGo.isNull());
}
