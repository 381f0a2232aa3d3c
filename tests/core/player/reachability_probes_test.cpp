/*
 * Exercises the probes that tell a network fault from a provider fault after a stream fails to
 * open. The network probe looks up the host, tries its addresses and, when that settles nothing,
 * asks a neutral endpoint whether the network works at all; the channel probes send a small HTTP
 * request and judge the reply. Lookup and connect are passed in through options, so tests swap in
 * coroutines with fixed answers or leave them unset to reach servers on the loopback interface. An
 * empty verdict means the probe blames nobody.
 */
#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/player/reachability_probes.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/raw_tcp_server.h"
#include "tests/support/run_task.h"

using namespace std::chrono_literals;
using Verdict = std::optional<PlaybackFailure>;
using Outcome = ConnectAttempt::Outcome;

namespace {

const QHostAddress loopback(QStringLiteral("127.0.0.1"));
// Also the loopback interface on Linux, where no test server listens.
const QHostAddress otherLoopback(QStringLiteral("127.0.0.2"));

// The list is captured by value, so the lookup can answer after this function has returned. The
// false marks a lookup that worked: an empty list here means "no address", which is a different
// case from failingLookup().
HostLookup lookupGiving(QList<QHostAddress> addresses)
{
    return [addresses](QString) -> QCoro::Task<HostLookupResult> {
        co_return HostLookupResult{addresses, false};
    };
}

HostLookup failingLookup()
{
    return [](QString) -> QCoro::Task<HostLookupResult> { co_return HostLookupResult{{}, true}; };
}

HostLookup slowLookup()
{
    // Captures nothing, so the frame that sleeps does not depend on the lambda object still being
    // there when it resumes. The 2s outlast the 200ms lookup limit set by the test that uses it.
    return [](QString) -> QCoro::Task<HostLookupResult> {
        co_await QCoro::sleepFor(2s);
        co_return HostLookupResult{{loopback}, false};
    };
}

HostLookup throwingLookup()
{
    return [](QString) -> QCoro::Task<HostLookupResult> {
        throw std::logic_error("no lookup here");
        // Never reached, but the co_return makes the lambda a coroutine: the exception is then
        // stored in the task and comes out where the task is awaited, not at the call.
        co_return HostLookupResult{};
    };
}

// One attempt as the probe asked for it. The log keeps them in order, so tests can check both how
// many were made and which came first.
struct RecordedConnect {
    QHostAddress address;
    quint16 port;
};

// Answers every attempt with the same outcome and records where it went.
TcpConnect connectAnswering(std::shared_ptr<QList<RecordedConnect>> log, Outcome outcome, QString error = {})
{
    // The log is shared through its pointer, so the test sees what is appended by the copy of this
    // lambda that lives in the options.
    return [log, outcome, error](QHostAddress address, quint16 port) -> QCoro::Task<ConnectAttempt> {
        log->append({address, port});
        co_return ConnectAttempt{outcome, error};
    };
}

Verdict probe(const QString& url, NetworkProbeOptions options)
{
    return runTask(probeNetworkOnly(url, std::move(options)), 15s);
}

// The endpoint that decides unclear cases: if it opens, the network works and there is no verdict;
// if it is closed, the verdict is a network failure.
NeutralEndpoint neutralAt(quint16 port)
{
    return {loopback, port};
}

// The host name is never really resolved, because the tests that use this URL supply their own
// lookup; only the port and scheme matter.
QString portUrl(quint16 port, const QString& scheme = QStringLiteral("http"))
{
    return QStringLiteral("%1://stream.test:%2/live/1.ts").arg(scheme).arg(port);
}

} // namespace

TEST(NetworkProbeTest, NoVerdictForWhatIsNotAnHttpStreamFromEitherProbe)
{
    for (const QString& url :
         {QStringLiteral("rtmp://stream.test/live/1"), QStringLiteral("http:///live/1.ts"),
          QStringLiteral("not a url at all"), QString()}) {
        auto log = std::make_shared<QList<RecordedConnect>>();
        NetworkProbeOptions options;
        options.lookup = lookupGiving({loopback});
        // A probe that went on from here would end in a network verdict, as each connect fails and
        // the neutral endpoint is closed. No verdict and an empty log together show that it
        // stopped at the URL.
        options.connect = connectAnswering(log, Outcome::socketError);
        options.neutral = neutralAt(closedLoopbackPort());
        EXPECT_EQ(probe(url, options), std::nullopt) << url.toStdString();
        EXPECT_TRUE(log->isEmpty()) << url.toStdString();
        EXPECT_EQ(runTask(probeChannelReachability(url)), std::nullopt) << url.toStdString();
    }
}

TEST(NetworkProbeTest, TriesTheUrlsPortOrTheSchemesOwnAndIpv4First)
{
    struct Case {
        QString url;
        QList<QHostAddress> addresses;
        quint16 port;
        QHostAddress first;
    };
    const QHostAddress ipv6(QStringLiteral("2001:db8::1"));
    const QHostAddress ipv4(QStringLiteral("192.0.2.1"));
    // The first two rows have no port and take 443 or 80 from the scheme. The last has an
    // upper-case scheme and lists IPv6 first, yet the IPv4 address must be tried first.
    const QList<Case> cases{
        {QStringLiteral("https://stream.test/live/1.m3u8"), {ipv4}, 443, ipv4},
        {QStringLiteral("http://stream.test/live/1.ts"), {ipv4}, 80, ipv4},
        {QStringLiteral("https://stream.test:8080/live/1.m3u8"), {ipv4}, 8080, ipv4},
        {QStringLiteral("HTTP://stream.test:8080/live/1.ts"), {ipv6, ipv4}, 8080, ipv4},
    };
    for (const Case& c : cases) {
        auto log = std::make_shared<QList<RecordedConnect>>();
        NetworkProbeOptions options;
        options.lookup = lookupGiving(c.addresses);
        options.connect = connectAnswering(log, Outcome::opened);
        options.neutral = neutralAt(closedLoopbackPort());
        EXPECT_EQ(probe(c.url, options), std::nullopt) << c.url.toStdString();
        ASSERT_EQ(log->size(), 1) << c.url.toStdString(); // the first that opens ends the probe
        EXPECT_EQ(log->first().port, c.port) << c.url.toStdString();
        EXPECT_EQ(log->first().address, c.first) << c.url.toStdString();
    }
}

TEST(NetworkProbeTest, VerdictsOfRealConnectionsAndLookups)
{
    // Real sockets from here on: options.connect stays unset, so the probe uses its own connect,
    // while the lookup is still faked to steer it to these ports.
    RawTcpServer server;
    RawTcpServer neutral;
    UnansweredPort unanswered;
    const quint16 closed = closedLoopbackPort();

    // Picks the fake lookup for a case. Only found uses the case's addresses; empty is a lookup
    // that succeeds with no result.
    enum class Lookup { found, failed, slow, empty };
    struct Case {
        const char* name;
        quint16 port;
        Lookup lookup;
        QList<QHostAddress> addresses;
        bool neutralOpen;
        Verdict expected;
    };
    // Refusal by every address is a network failure even with the neutral endpoint open, and one
    // open address clears the network even with it closed. The other rows come in pairs where the
    // neutral endpoint alone decides. For "lookup timed out, neutral closed", the 2s lookup passes
    // the 200ms limit, the neutral port refuses, and the verdict is network.
    const QList<Case> cases{
        {"every address refused",
         closed,
         Lookup::found,
         {loopback, otherLoopback},
         true,
         PlaybackFailure::network},
        {"one refused, one open",
         server.port(),
         Lookup::found,
         {otherLoopback, loopback},
         false,
         std::nullopt},
        {"every attempt timed out, neutral open",
         unanswered.port(),
         Lookup::found,
         {loopback},
         true,
         std::nullopt},
        {"every attempt timed out, neutral closed",
         unanswered.port(),
         Lookup::found,
         {loopback},
         false,
         PlaybackFailure::network},
        {"lookup failed, neutral open", server.port(), Lookup::failed, {}, true, std::nullopt},
        {"lookup failed, neutral closed", server.port(), Lookup::failed, {}, false, PlaybackFailure::network},
        {"lookup timed out, neutral open", server.port(), Lookup::slow, {}, true, std::nullopt},
        {"lookup timed out, neutral closed",
         server.port(),
         Lookup::slow,
         {},
         false,
         PlaybackFailure::network},
        {"no address, neutral open", server.port(), Lookup::empty, {}, true, std::nullopt},
        {"no address, neutral closed", server.port(), Lookup::empty, {}, false, PlaybackFailure::network},
    };
    for (const Case& c : cases) {
        NetworkProbeOptions options;
        switch (c.lookup) {
        case Lookup::found:
            options.lookup = lookupGiving(c.addresses);
            break;
        case Lookup::failed:
            options.lookup = failingLookup();
            break;
        case Lookup::slow:
            options.lookup = slowLookup();
            break;
        case Lookup::empty:
            options.lookup = lookupGiving({});
            break;
        }
        options.neutral = neutralAt(c.neutralOpen ? neutral.port() : closed);
        // Short limits keep the timed-out cases quick, but the lookup limit must stay below the 2s
        // that slowLookup() sleeps, or those rows would test a successful lookup.
        options.lookupLimit = 200ms;
        options.connectLimit = 200ms;
        options.neutralLimit = 500ms;
        EXPECT_EQ(probe(portUrl(c.port), options), c.expected) << c.name;
    }
    // Every opened connection was closed at once, the neutral ones included.
    EXPECT_GT(server.accepted(), 0);
    EXPECT_GT(neutral.accepted(), 0);
    // The server may notice a close later than the probe returns, so the counts are waited for
    // instead of read once.
    EXPECT_TRUE(spinUntil([&] { return server.open() == 0 && neutral.open() == 0; }, 30s));
    // The network probe only opens connections; it must not send a byte to the provider or to the
    // neutral endpoint.
    EXPECT_TRUE(server.received().isEmpty());
    EXPECT_TRUE(neutral.received().isEmpty());
}

TEST(NetworkProbeTest, SocketErrorsThatSayTimeOutCountAsTimeOuts)
{
    RawTcpServer neutral;
    struct Case {
        Outcome outcome;
        QString error;
        bool neutralOpen;
        Verdict expected;
    };
    // The first and third rows share the outcome and the open neutral endpoint and differ only in
    // the error text: "Timed Out" leads to no verdict, "unreachable" to a network failure. Letter
    // case must not matter.
    const QList<Case> cases{
        {Outcome::socketError, QStringLiteral("Connection Timed Out"), true, std::nullopt},
        {Outcome::socketError, QStringLiteral("Socket operation TIMEOUT"), false, PlaybackFailure::network},
        {Outcome::socketError, QStringLiteral("Network unreachable"), true, PlaybackFailure::network},
        {Outcome::timedOut, QString(), true, std::nullopt},
    };
    for (const Case& c : cases) {
        auto log = std::make_shared<QList<RecordedConnect>>();
        NetworkProbeOptions options;
        options.lookup = lookupGiving({loopback, otherLoopback});
        options.connect = connectAnswering(log, c.outcome, c.error);
        options.neutral = neutralAt(c.neutralOpen ? neutral.port() : closedLoopbackPort());
        EXPECT_EQ(probe(portUrl(80), options), c.expected) << c.error.toStdString();
        EXPECT_EQ(log->size(), 2) << "every address is tried";
    }
}

TEST(NetworkProbeTest, FailuresOfAnotherKindGiveNoVerdict)
{
    NetworkProbeOptions throwingLookupOptions;
    throwingLookupOptions.lookup = throwingLookup();
    // With a closed neutral endpoint, an exception mistaken for a failed lookup would give a
    // network verdict. Getting none shows that exceptions are kept apart from failures.
    throwingLookupOptions.neutral = neutralAt(closedLoopbackPort());
    EXPECT_EQ(probe(portUrl(80), throwingLookupOptions), std::nullopt);

    NetworkProbeOptions throwingConnectOptions;
    throwingConnectOptions.lookup = lookupGiving({loopback});
    throwingConnectOptions.connect = [](QHostAddress, quint16) -> QCoro::Task<ConnectAttempt> {
        throw std::logic_error("no connect here");
        co_return ConnectAttempt{};
    };
    throwingConnectOptions.neutral = neutralAt(closedLoopbackPort());
    EXPECT_EQ(probe(portUrl(80), throwingConnectOptions), std::nullopt);
}

TEST(NetworkProbeTest, SystemLookupAndConnectReachALoopbackServer)
{
    RawTcpServer server;
    // Lookup and connect stay unset, so this is the one test that runs the system's own versions
    // of both.
    NetworkProbeOptions options;
    options.neutral = neutralAt(closedLoopbackPort());
    EXPECT_EQ(probe(QStringLiteral("http://localhost:%1/live/1.ts").arg(server.port()), options),
              std::nullopt);
    // A numeric host with a closed port: its only address refuses, which is enough for a network
    // verdict.
    EXPECT_EQ(probe(QStringLiteral("http://127.0.0.1:%1/live/1.ts").arg(closedLoopbackPort()), options),
              PlaybackFailure::network);
    EXPECT_TRUE(spinUntil([&] { return server.accepted() > 0 && server.open() == 0; }, 30s));
}

TEST(ChannelProbeTest, AnswersByTheStatusOfTheFirstByte)
{
    LoopbackHttpServer server;
    HttpResponse whole;
    whole.body = QByteArray(4096, 'x');
    server.route("/ok", whole);
    HttpResponse ranged = whole;
    // The only difference from /ok: this route honours the one-byte range, while /ok has a body
    // far larger than asked for. Both must count as reachable.
    ranged.honourRange = true;
    server.route("/ranged", ranged);
    server.route("/forbidden", HttpResponse::text("no", 403));
    server.route("/missing", HttpResponse::text("no", 404));
    server.route("/busy", HttpResponse::text("no", 503));
    // The target answers 404, so following the redirect leads to the same verdict as /missing.
    server.route("/moved", HttpResponse::text("", 302).withHeader("Location", "/missing"));

    const QList<std::pair<QString, Verdict>> cases{
        {QStringLiteral("/ok"), std::nullopt},
        {QStringLiteral("/ranged"), std::nullopt},
        {QStringLiteral("/forbidden"), PlaybackFailure::unavailable},
        {QStringLiteral("/missing"), PlaybackFailure::unavailable},
        {QStringLiteral("/busy"), PlaybackFailure::unavailable},
        {QStringLiteral("/moved"), PlaybackFailure::unavailable},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(runTask(probeChannelReachability(server.url(path).toString())), expected)
            << path.toStdString();

    const QList<HttpRequest> requests = server.requests();
    ASSERT_FALSE(requests.isEmpty());
    for (const HttpRequest& request : requests) {
        EXPECT_EQ(request.method, "GET");
        // Asks for the first byte only, so that a probe does not start downloading a stream.
        EXPECT_EQ(request.header("range"), "bytes=0-0");
        // Works as an allow list with lower-case names: a header newly sent by the probe fails
        // here until it is added.
        for (const auto& [name, value] : request.headers)
            EXPECT_TRUE(QList<QByteArray>({"host", "range", "connection", "accept-encoding",
                                           "accept-language", "user-agent"})
                            .contains(name))
                << name.toStdString();
    }
}

TEST(ChannelProbeTest, SilenceRefusalAndGarbage)
{
    RawTcpServer silent;
    RawTcpServer garbage("this is not an answer\r\n\r\n");
    ChannelProbeOptions shortWaits;
    // Shortens the wait for the reply's head, which the silent server would otherwise use up in
    // full.
    shortWaits.headLimit = 300ms;

    QElapsedTimer clock;
    clock.start();
    // The server took the request: a silent provider is the provider's, not the network's.
    EXPECT_EQ(
        runTask(probeChannelReachability(silent.url(QStringLiteral("/live/1.ts")).toString(), shortWaits)),
        PlaybackFailure::unavailable);
    // Silence may only be declared once the whole limit has passed.
    EXPECT_GE(clock.elapsed(), 300);
    EXPECT_TRUE(silent.received().startsWith("GET /live/1.ts"));

    const QString refused = QStringLiteral("http://127.0.0.1:%1/live/1.ts").arg(closedLoopbackPort());
    EXPECT_EQ(runTask(probeChannelReachability(refused, shortWaits)), PlaybackFailure::network);

    // A reply that is not HTTP gives no verdict, unlike silence, which counts as unavailable.
    EXPECT_EQ(
        runTask(probeChannelReachability(garbage.url(QStringLiteral("/live/1.ts")).toString(), shortWaits)),
        std::nullopt);

    EXPECT_TRUE(spinUntil([&] { return silent.open() == 0 && garbage.open() == 0; }, 30s));
    // A silent server is asked once; the probe does not try again.
    EXPECT_EQ(silent.accepted(), 1);
}

// What the server did, for a failed opening's text: its status, its silence, its reset.
TEST(ChannelProbeTest, TellsWhatTheServerDidWithTheRequest)
{
    LoopbackHttpServer server;
    server.route("/missing", HttpResponse::text("no", 404));
    server.route("/ok", HttpResponse::text("x"));
    RawTcpServer silent;
    const std::unique_ptr<RawTcpServer> resetting = RawTcpServer::resetting();
    ChannelProbeOptions shortWaits;
    shortWaits.headLimit = 300ms;

    // This probe tells what happened, not whether the stream is usable: a 404 counts as answered
    // here, though probeChannelReachability() calls it unavailable. A URL that is not HTTP has no
    // server to ask and gives nothing.
    const QList<std::pair<QString, std::optional<ServerAnswer>>> cases{
        {server.url(QStringLiteral("/ok")).toString(), ServerAnswer::answered},
        {server.url(QStringLiteral("/missing")).toString(), ServerAnswer::answered},
        {silent.url(QStringLiteral("/movie/1.mp4")).toString(), ServerAnswer::silent},
        {resetting->url(QStringLiteral("/movie/1.mp4")).toString(), ServerAnswer::cut},
        {QStringLiteral("http://127.0.0.1:%1/movie/1.mp4").arg(closedLoopbackPort()), ServerAnswer::unreached},
        {QStringLiteral("file:///tmp/1.mp4"), std::nullopt},
    };
    for (const auto& [url, expected] : cases)
        EXPECT_EQ(runTask(probeServerAnswer(url, shortWaits)), expected) << url.toStdString();
    // Shows that the cut came from a connection the server had taken, not from a refused one.
    EXPECT_GE(resetting->accepted(), 1);
}

TEST(ChannelProbeTest, ASilentServerIsGivenTheWholeHeadWait)
{
    RawTcpServer silent;
    QElapsedTimer clock;
    clock.start();
    // No options are passed, so the probe's own limits apply; the 30s belong to runTask and leave
    // room beyond the 12s checked below.
    EXPECT_EQ(runTask(probeChannelReachability(silent.url(QStringLiteral("/live/1.ts")).toString()), 30s),
              PlaybackFailure::unavailable);
    // The 6 s head wait, and not that wait added to the open one.
    EXPECT_GE(clock.elapsed(), 6000);
    EXPECT_LT(clock.elapsed(), 12000);
    EXPECT_TRUE(spinUntil([&] { return silent.open() == 0; }, 30s));
}
