/*
 * Checks how the TV's relay client turns HTTP answers into results or failures, against a relay
 * served on the loopback host. One test queues an odd answer for the next poll, row by row, and
 * reduces each outcome to a short text; it also compares the sent result bodies and tries a plain
 * http origin. The other checks which changes survive the parsing of a poll answer. Both open a
 * pairing first, since polling needs its token.
 */
#include "app/tv_lists/tv_lists_tv_api.h"
#include "tests/support/loopback_tv_lists_relay.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <limits>

using namespace std::chrono_literals;

namespace {

// What a poll with this answer gives: "ok", the HTTP failure as "<status> <code>", or "relay".
QString pollOutcome(TvListsTvApi& api, const QString& token)
{
    try {
        runTask(api.poll(token));
        return QStringLiteral("ok");
    } catch (const TvListsHttpException& e) {
        return QStringLiteral("%1 %2").arg(e.status()).arg(e.code());
    } catch (const TvListsRelayError&) {
        return QStringLiteral("relay");
    }
}

} // namespace

TEST(TvListsTvApiTest, TurnsEveryAnswerIntoAResultOrOneFailure)
{
    LoopbackTvListsRelay relay;
    TvListsTvApi api(relay.origin(), 500ms);
    const QString token =
        runTask(api.open(QStringLiteral("0123"), QStringLiteral("linux"), std::nullopt)).tvToken;

    // The headers come after 30 s but the client gives up after 500 ms, so this row ends as a
    // relay failure.
    HttpResponse stall = HttpResponse::text("{}");
    stall.headerDelayMs = 30000;
    // A text "error" becomes the code; otherwise the code is "http_" plus the status, so
    // {"error":3} with 500 gives http_500. A successful answer that holds no JSON object still
    // counts as "ok".
    const struct {
        const char* name;
        HttpResponse answer;
        const char* outcome;
    } rows[] = {
        {"text error", HttpResponse::text(R"({"error":"busy"})", 500), "500 busy"},
        {"numeric error", HttpResponse::text(R"({"error":3})", 500), "500 http_500"},
        {"html", HttpResponse::text("<html>Bad gateway</html>", 502).withHeader("Content-Type", "text/html"),
         "502 http_502"},
        {"latin-1 error",
         HttpResponse::text("{\"error\":\"d\xe9j\xe0\"}", 429)
             .withHeader("Content-Type", "application/json; charset=ISO-8859-1"),
         "429 déjà"},
        {"redirect",
         HttpResponse::text("", 302).withHeader("Location", relay.origin().toString().toLatin1() + "/x"),
         "302 http_302"},
        {"not json", HttpResponse::text("hello"), "ok"},
        {"array", HttpResponse::text("[1]"), "ok"},
        {"empty", HttpResponse::text(""), "ok"},
        {"over 4 MiB", HttpResponse::text(QByteArray(TvListsTvApi::maxReplyBytes + 1, ' ')), "relay"},
        {"stall", stall, "relay"},
    };
    for (const auto& row : rows) {
        relay.failNext("poll", row.answer);
        EXPECT_EQ(pollOutcome(api, token), QString::fromUtf8(row.outcome)) << row.name;
    }
    // The redirect row pointed at /x on this same server, so a followed redirect would be counted
    // here.
    EXPECT_EQ(relay.server().requestCount("/x"), 0);

    // The body's keys in their order.
    runTask(api.result(token, 4, QStringLiteral("B"), QStringLiteral("S")));
    runTask(api.result(token, 5, QStringLiteral("B"), std::nullopt));
    // The comparison is on raw bytes, so key order matters, and a missing state leaves its key out
    // instead of sending null.
    EXPECT_EQ(relay.bodies("result"),
              QList<QByteArray>({R"({"tv_token":")" + token.toLatin1() + R"(","n":4,"blob":"B","state":"S"})",
                                 R"({"tv_token":")" + token.toLatin1() + R"(","n":5,"blob":"B"})"}));

    // Only https, or plain http on a loopback host.
    TvListsTvApi plain(QUrl(QStringLiteral("http://tv.example")), 500ms);
    EXPECT_EQ(pollOutcome(plain, token), QStringLiteral("relay"));
}

TEST(TvListsTvApiTest, PollKeepsOnlyChangesWithAWholeNumberAQint64Holds)
{
    LoopbackTvListsRelay relay;
    TvListsTvApi api(relay.origin(), 500ms);
    const QString token =
        runTask(api.open(QStringLiteral("0123"), QStringLiteral("linux"), std::nullopt)).tvToken;
    // A qint64 ends at 9223372036854775807, so "c" is one too high, while "f" is exactly the
    // lowest value and stays. 1.5 is not whole, "3" is text and the blob 7 is a number, so those
    // entries are dropped one by one without failing the poll.
    relay.failNext("poll", HttpResponse::text(R"({"changes":[{"n":1e300,"blob":"a"},{"n":-1e300,"blob":"b"},)"
                                              R"({"n":9223372036854775808,"blob":"c"},{"n":1.5,"blob":"d"},)"
                                              R"({"n":"3","blob":"e"},{"n":7,"blob":7},)"
                                              R"({"n":-9223372036854775808,"blob":"f"},{"n":8,"blob":"g"}]})",
                                              200));
    const TvListsPoll poll = runTask(api.poll(token));
    QList<qint64> numbers;
    for (const TvListsPending& pending : poll.pending)
        numbers.append(pending.n);
    EXPECT_EQ(numbers, (QList<qint64>{std::numeric_limits<qint64>::min(), 8}));
}
