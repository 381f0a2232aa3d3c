/*
 * Runs capped requests against a local HTTP server and checks which limit, if any, ends each one
 * and how many bytes reach the reader before that. A small coroutine reads pieces until the
 * request has stopped or ended, and runTask drives it to its result within a time bound. The
 * server's answers are shaped by stalls, slow pieces, redirects and late headers, so that a case
 * meets the one limit it is about. The last test deletes the network manager under a running
 * request instead.
 */
#include "app/loading/capped_get.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/run_task.h"

#include <QCoro/QCoroTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// `stop` stays empty when the body came to its regular end. `bytes` counts what the reader was
// handed, also when a limit cut the body short.
struct CappedReadOutcome {
    std::optional<FetchStop> stop;
    qint64 bytes = 0;
};

// Reads a whole answer; after its first piece the reader spends `away` elsewhere, as a busy
// consumer does, without waiting on the request.
QCoro::Task<CappedReadOutcome> cappedReadAll(QNetworkAccessManager* network, QUrl url, FetchOptions options,
                                             std::chrono::milliseconds away)
{
    // The request lives in the coroutine's frame across the waits below. `url` and `options` are
    // taken by value for the same reason: a reference to a caller's temporary could dangle after
    // the first suspension.
    CappedReply fetch(*network, QNetworkRequest(url), std::move(options));
    CappedReadOutcome outcome;
    bool wentAway = false;
    while (!fetch.stopped() && !fetch.ended()) {
        const QByteArray piece = fetch.read(4096);
        outcome.bytes += piece.size();
        if (!piece.isEmpty() && !wentAway && away > 0ms) {
            wentAway = true;
            auto sleeping = QCoro::sleepFor(away);
            co_await std::move(sleeping);
        }
        // An empty piece from a request that is still open means nothing has arrived yet. Both
        // states are asked again because the read may have changed them, and after the end there
        // may be no further change to wake this wait.
        if (piece.isEmpty() && !fetch.stopped() && !fetch.ended()) co_await fetch.changed();
    }
    outcome.stop = fetch.stopped();
    co_return outcome;
}

} // namespace

TEST(CappedReplyTest, EachLimitEndsOnlyWhatItCovers)
{
    LoopbackHttpServer server;
    HttpResponse stalled = HttpResponse::text(QByteArray(100000, 'x'));
    stalled.stallAfterBytes = 1000;
    server.route("/stalled", stalled);
    HttpResponse trickle = HttpResponse::text(QByteArray(20000, 'x'));
    // 20000 bytes in pieces of 200 make 100 pieces.
    trickle.chunkSize = 200;
    trickle.chunkDelayMs = 50; // 5 s in all, never 50 ms without a byte
    server.route("/trickle", trickle);
    server.route("/big", HttpResponse::text(QByteArray(1 << 20, 'x')));

    using Ms = std::optional<std::chrono::milliseconds>;
    // An empty limit leaves that limit off, so a row can only be ended by what it sets. The
    // trickle row with a 600 ms total also has a 2000 ms stall limit, which its 50 ms gaps never
    // reach.
    const auto limited = [](Ms stall, Ms total, std::optional<qint64> maxBody, qint64 readBuffer) {
        FetchOptions options;
        options.limits.stall = stall;
        options.limits.total = total;
        options.limits.maxBody = maxBody;
        options.readBuffer = readBuffer;
        return options;
    };
    const struct {
        const char* name;
        const char* path;
        FetchOptions options;
        std::chrono::milliseconds away;
        std::optional<FetchStop> stop;
        // Empty where the count depends on timing or on how the body was cut into pieces.
        std::optional<qint64> bytes;
    } rows[] = {
        {"a body that stops", "/stalled", limited(300ms, {}, {}, 0), 0ms, FetchStop::stallLimit, 1000},
        // The reader is away far past the stall limit while Qt's small buffer is full.
        {"a slow reader is no stall", "/big", limited(300ms, {}, {}, 16384), 1500ms, std::nullopt, 1 << 20},
        {"a trickle past the whole limit", "/trickle", limited(2000ms, 600ms, {}, 0), 0ms,
         FetchStop::totalLimit, std::nullopt},
        {"a trickle within the stall limit", "/trickle", limited(2000ms, {}, {}, 0), 0ms, std::nullopt, 20000},
        {"a body past its size", "/big", limited({}, {}, 100000, 0), 0ms, FetchStop::tooLarge, std::nullopt},
    };
    QNetworkAccessManager network;
    for (const auto& row : rows) {
        const CappedReadOutcome outcome =
            runTask(cappedReadAll(&network, server.url(QString::fromLatin1(row.path)), row.options, row.away), 30s);
        EXPECT_EQ(outcome.stop, row.stop) << row.name;
        if (row.bytes) {
            EXPECT_EQ(outcome.bytes, *row.bytes) << row.name;
        }
        // Where the cut falls depends on the pieces, so only the bound is checked: the reader
        // never gets more than the 100000 bytes allowed.
        if (row.stop == FetchStop::tooLarge) {
            EXPECT_LE(outcome.bytes, 100000) << row.name;
        }
    }
}

TEST(CappedReplyTest, ARefusedRedirectEndsTheRequestUnfollowed)
{
    LoopbackHttpServer server;
    server.route("/moved", HttpResponse::text("", 302).withHeader("Location", server.url("/target").toEncoded()));
    server.route("/target", HttpResponse::text("there"));
    // The server is shared by both passes and its counts add up, so the refused pass has to come
    // first: after the allowed one, "/target" would already stand at 1.
    for (const bool allowed : {false, true}) {
        FetchOptions options;
        options.allowRedirect = [allowed](const QUrl& target) { return allowed && target.path() == u"/target"; };
        QNetworkAccessManager network;
        const CappedReadOutcome outcome =
            runTask(cappedReadAll(&network, server.url("/moved"), std::move(options), 0ms), 30s);
        EXPECT_EQ(outcome.stop, allowed ? std::nullopt : std::optional(FetchStop::refusedRedirect));
        EXPECT_EQ(outcome.bytes, allowed ? 5 : 0);
        EXPECT_EQ(server.requestCount("/target"), allowed ? 1 : 0);
    }
}

// A client torn down under a request (its owner went) deletes the reply: the request stops as
// closed at once, and nothing touches the deleted reply, neither the limits' timers nor the end.
TEST(CappedReplyTest, ARequestWhoseClientIsDeletedStopsAsClosed)
{
    LoopbackHttpServer server;
    HttpResponse late = HttpResponse::text("late");
    late.headerDelayMs = 10000;
    server.route("/late", late);
    for (const bool generic : {false, true}) {
        auto network = std::make_unique<QNetworkAccessManager>();
        const int before = server.requestCount("/late");
        QTimer teardown;
        QObject::connect(&teardown, &QTimer::timeout, [&] {
            // Waits until the server has counted the request, so the deletion falls between
            // sending and the answer due 10 s later. The timer keeps ticking every 5 ms; the null
            // check makes later ticks do nothing.
            if (network && server.requestCount("/late") > before) network.reset();
        });
        teardown.start(5);
        if (generic) {
            const CappedGetResult result =
                runTask(cappedFetch(network.get(), QNetworkRequest(server.url("/late")), 10s, 1 << 20), 3s);
            EXPECT_TRUE(result.networkError);
            EXPECT_FALSE(result.timedOut);
            EXPECT_FALSE(result.status);
        } else {
            FetchOptions options;
            options.limits.total = 10s;
            options.limits.stall = 8s;
            // The 3 s given to runTask lie below the 8 s stall and 10 s total limits, so an end in
            // time comes from the deletion and not from a limit.
            const CappedReadOutcome outcome =
                runTask(cappedReadAll(network.get(), server.url("/late"), options, 0ms), 3s);
            EXPECT_EQ(outcome.stop, FetchStop::closed);
        }
        EXPECT_EQ(network, nullptr);
        EXPECT_EQ(server.requestCount("/late"), before + 1);
    }
}
