/*
 * Finds out whether a stream that fails is held up by the user's network or by the provider. One
 * probe looks up the host, opens bare TCP connections and, where that settles nothing, tries a
 * neutral endpoint; the other sends a small HTTP request and derives both a failure class and what
 * the server did from that one run. The steps are coroutines that wait, mostly under a time limit,
 * on shared results which callbacks complete. A URL that is not http or https, or an exception in
 * the steps, ends as no verdict.
 */
#include "reachability_probes.h"

#include "core/models/text_rules.h"

#include <QHostInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTcpSocket>
#include <QUrl>

#include <memory>

#include "core/util/async_result.h"

namespace {

struct ProbeTarget {
    QString host;
    quint16 port = 0;
};

// An http or https URL with a host; anything else is no business of the probes.
std::optional<ProbeTarget> probeTarget(const QString& text)
{
    const QUrl url(text.trimmed(), QUrl::TolerantMode);
    if (!url.isValid()) return std::nullopt;
    const QString scheme = asciiLowerCased(url.scheme());
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) return std::nullopt;
    const QString host = url.host();
    if (host.isEmpty()) return std::nullopt;
    const int defaultPort = scheme == QLatin1String("https") ? 443 : 80;
    return ProbeTarget{host, quint16(url.port(defaultPort))};
}

// Passes a task's value or exception on to a shared result. Task and result are taken by value, so
// this coroutine owns what it needs even after the waiting side has given up.
template <typename T>
QCoro::Task<void> settleInto(QCoro::Task<T> task, std::shared_ptr<AsyncResult<T>> result)
{
    try {
        T value = co_await std::move(task);
        result->complete(std::move(value));
    } catch (...) {
        result->fail(std::current_exception());
    }
}

// IPv4 first, each family in the lookup's order: an IPv6 route that goes nowhere is common at
// home, and its time-out would hold up a verdict the IPv4 address gives at once.
QList<QHostAddress> ipv4First(const QList<QHostAddress>& addresses)
{
    QList<QHostAddress> ordered;
    for (const QHostAddress& address : addresses)
        if (address.protocol() == QAbstractSocket::IPv4Protocol) ordered.append(address);
    for (const QHostAddress& address : addresses)
        if (address.protocol() != QAbstractSocket::IPv4Protocol) ordered.append(address);
    return ordered;
}

// A neutral endpoint that answers proves the user's network works, so the failure is not blamed on
// it. The options are held by reference across the wait: the caller must keep them alive until
// this task is done, as networkOnlySteps does by awaiting it.
QCoro::Task<std::optional<PlaybackFailure>> neutralVerdict(const NetworkProbeOptions& options)
{
    auto checking = neutralReachable(options.neutral, options.neutralLimit);
    const bool reachable = co_await std::move(checking);
    if (reachable) co_return std::nullopt;
    co_return PlaybackFailure::network;
}

// The steps of probeNetworkOnly; a throw means a failure of another kind: no verdict.
QCoro::Task<std::optional<PlaybackFailure>> networkOnlySteps(ProbeTarget target, NetworkProbeOptions options)
{
    const HostLookup lookup = options.lookup ? options.lookup : HostLookup(systemHostLookup);
    auto looked = AsyncResult<HostLookupResult>::make();
    {
        auto lookingUp = lookup(target.host);
        // Runs on by itself; past the limit its answer is dropped.
        auto settling = settleInto(std::move(lookingUp), looked);
    }
    auto waiting = looked->wait(options.lookupLimit);
    // Empty when the limit passed first; that case joins the failed and the empty lookup below.
    const std::optional<HostLookupResult> found = co_await waiting;

    // A lookup that fails or finds nothing sends us to the neutral check too: a dead provider
    // domain is not the user's network.
    if (!found || found->failed || found->addresses.isEmpty()) {
        auto verdict = neutralVerdict(options);
        co_return co_await std::move(verdict);
    }

    const TcpConnect connect =
        options.connect ? options.connect
                        : TcpConnect([limit = options.connectLimit](QHostAddress address, quint16 port) {
                              return tcpConnect(std::move(address), port, limit);
                          });
    bool timedOut = false;
    // Addresses are tried one after another, so time-outs add up: three silent addresses take
    // three connect limits. The first that opens ends the probe without a verdict, as the network
    // evidently reaches the host.
    for (const QHostAddress& address : ipv4First(found->addresses)) {
        auto connecting = connect(address, target.port);
        const ConnectAttempt attempt = co_await std::move(connecting);
        switch (attempt.outcome) {
        case ConnectAttempt::Outcome::opened:
            co_return std::nullopt;
        case ConnectAttempt::Outcome::timedOut:
            timedOut = true;
            break;
        case ConnectAttempt::Outcome::socketError: {
            const QString text = asciiLowerCased(attempt.error);
            // The system may report its own time-out as an ordinary socket error, so the error
            // text is checked too. It was lower-cased first to match any ASCII spelling of case.
            if (text.contains(QLatin1String("timed out")) || text.contains(QLatin1String("timeout")))
                timedOut = true;
            break;
        }
        }
    }
    // One time-out among the attempts is enough for the neutral check, since silence may come from
    // the host as well as the network: refused then timed out goes there, while refused twice goes
    // straight to the network verdict.
    if (timedOut) {
        auto verdict = neutralVerdict(options);
        co_return co_await std::move(verdict);
    }
    co_return PlaybackFailure::network;
}

// The stages of a request that the waits in channelSteps tell apart.
enum class ReplyEvent { requestSent, head, finished };

std::optional<PlaybackFailure> verdictOfError(QNetworkReply::NetworkError error)
{
    // The cases listed here concern the connection rather than the HTTP exchange. NoError falls to
    // the default as well, so a clean finish gives no verdict.
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return PlaybackFailure::network;
    default:
        // Protocol failures (a malformed answer, a refused or endless redirect) and the rest.
        return std::nullopt;
    }
}

std::optional<PlaybackFailure> verdictOfStatus(const QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Without a status no HTTP answer was read, so only the transport error can tell. With one,
    // the status decides alone: 404 or 503 means unavailable, 200 or 206 no verdict.
    if (!status.isValid()) return verdictOfError(reply.error());
    if (status.toInt() >= 400) return PlaybackFailure::unavailable;
    return std::nullopt;
}

// A redirect with somewhere to go is not the answer yet: the client follows it, or fails.
bool isRedirectOnItsWay(const QNetworkReply& reply)
{
    // A missing status converts to 0 and so is not taken for a redirect.
    const int status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    return status >= 300 && status < 400 && !reply.isFinished() && reply.hasRawHeader("Location");
}

// Both results of one request. The answer starts as unreached and changes only on evidence that
// the server did something.
struct ChannelProbe {
    std::optional<PlaybackFailure> verdict;
    ServerAnswer answer = ServerAnswer::unreached;
};

// A connection the server closed or reset, rather than one that never opened.
bool isCutByServer(QNetworkReply::NetworkError error)
{
    return error == QNetworkReply::RemoteHostClosedError;
}

QCoro::Task<ChannelProbe> channelSteps(QUrl url, ChannelProbeOptions options)
{
    // A client of its own, so that dropping it drops its connection with it.
    auto network = std::make_unique<QNetworkAccessManager>();
    network->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    // Asks for the first byte only, as the head is all the probe needs. A server may ignore the
    // range, which is why the reply is aborted at the end rather than read out.
    request.setRawHeader("Range", "bytes=0-0");
    // The event loop runs during the waits below, so the reply could be gone afterwards; the
    // guarded pointer then reads null and is checked after each wait.
    QPointer<QNetworkReply> reply = network->get(request);

    // Two results split the wait into two phases: getting the request out, and getting the
    // answer's head. Later events complete the earlier phase too, so a request that fails before
    // it is sent does not sit out the limit. The branches below need the first completion of each
    // to be the one that counts.
    auto sent = AsyncResult<ReplyEvent>::make();
    auto answered = AsyncResult<ReplyEvent>::make();
    QObject::connect(reply, &QNetworkReply::requestSent, reply,
                     [sent] { sent->complete(ReplyEvent::requestSent); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, sent, answered] {
        if (isRedirectOnItsWay(*reply)) return;
        sent->complete(ReplyEvent::head);
        answered->complete(ReplyEvent::head);
    });
    QObject::connect(reply, &QNetworkReply::finished, reply, [sent, answered] {
        sent->complete(ReplyEvent::finished);
        answered->complete(ReplyEvent::finished);
    });

    ChannelProbe probe;
    // The smaller of the two limits applies: with 5 s and 3 s the wait ends after 3 s.
    auto sending = sent->wait(std::min(options.connectLimit, options.openLimit));
    const std::optional<ReplyEvent> first = co_await sending;
    // Nothing was sent in time, so the provider had no chance to respond: the network is blamed
    // and the answer stays unreached.
    if (!first || !reply) {
        probe.verdict = PlaybackFailure::network;
    } else {
        // If the head or the end came first there is nothing more to wait for, and that event
        // serves as the second one too.
        std::optional<ReplyEvent> second = first;
        if (*first == ReplyEvent::requestSent) {
            auto heading = answered->wait(options.headLimit);
            second = co_await heading;
        }
        if (!reply) {
            probe.verdict = PlaybackFailure::network;
        } else if (!second) {
            // Connected and asked, then silence: the network works, the provider does not deliver.
            probe.verdict =
                *first == ReplyEvent::requestSent ? PlaybackFailure::unavailable : PlaybackFailure::network;
            if (*first == ReplyEvent::requestSent) probe.answer = ServerAnswer::silent;
        } else if (*first == ReplyEvent::requestSent && isCutByServer(reply->error())) {
            // The server took the request, so the network works; Qt reports a malformed head so too.
            probe.verdict = std::nullopt;
            probe.answer = ServerAnswer::cut;
        } else {
            probe.verdict = verdictOfStatus(*reply);
            const bool hasStatus = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
            // A status, a head or an error outside the connection kind shows that the server
            // spoke. A refused connection has none of these and is no cut either: its verdict is
            // network and its answer stays unreached.
            if (hasStatus || *second == ReplyEvent::head || !verdictOfError(reply->error()))
                probe.answer = ServerAnswer::answered;
            else if (isCutByServer(reply->error()))
                probe.answer = ServerAnswer::cut;
        }
    }
    // abort emits finished for a reply still running; the handlers can take it because each holds
    // its own share of the results. The reply goes before the manager that is its parent.
    if (reply) {
        reply->abort();
        delete reply.data();
    }
    network.reset();
    co_return probe;
}

} // namespace

NeutralEndpoint defaultNeutralEndpoint()
{
    // A literal address instead of a name, so the neutral check still works when name lookup is
    // what fails.
    return {QHostAddress(QStringLiteral("1.1.1.1")), 443};
}

QCoro::Task<HostLookupResult> systemHostLookup(QString host)
{
    auto looked = AsyncResult<HostLookupResult>::make();
    // The receiver lives as long as this lookup is awaited; a late answer finds it gone.
    auto receiver = std::make_unique<QObject>();
    QHostInfo::lookupHost(host, receiver.get(), [looked](const QHostInfo& info) {
        HostLookupResult result;
        result.addresses = info.addresses();
        result.failed = info.error() != QHostInfo::NoError;
        looked->complete(std::move(result));
    });
    // No limit here: networkOnlySteps sets one around the whole lookup.
    auto waiting = looked->wait();
    const std::optional<HostLookupResult> result = co_await waiting;
    co_return result.value_or(HostLookupResult{{}, true});
}

// Tries one address and reports opened, timed out or socket error. The outcome is shared between
// the socket's handlers and the wait, whichever ends first.
QCoro::Task<ConnectAttempt> tcpConnect(QHostAddress address, quint16 port, std::chrono::milliseconds limit)
{
    auto socket = std::make_unique<QTcpSocket>();
    auto outcome = AsyncResult<ConnectAttempt>::make();
    QTcpSocket* raw = socket.get();
    QObject::connect(raw, &QTcpSocket::connected, raw, [outcome] {
        outcome->complete({ConnectAttempt::Outcome::opened, {}});
    });
    QObject::connect(raw, &QTcpSocket::errorOccurred, raw,
                     [outcome, raw](QAbstractSocket::SocketError error) {
                         if (error == QAbstractSocket::SocketTimeoutError)
                             outcome->complete({ConnectAttempt::Outcome::timedOut, raw->errorString()});
                         else
                             outcome->complete({ConnectAttempt::Outcome::socketError, raw->errorString()});
                     });
    // Called only after the handlers are connected, so that no early signal is missed.
    raw->connectToHost(address, port);
    auto waiting = outcome->wait(limit);
    const std::optional<ConnectAttempt> attempt = co_await waiting;
    // Nothing is ever sent: the connection only had to open.
    socket->abort();
    // No signal within the limit counts as a time-out, with an empty error text.
    co_return attempt.value_or(ConnectAttempt{ConnectAttempt::Outcome::timedOut, {}});
}

QCoro::Task<bool> neutralReachable(NeutralEndpoint endpoint, std::chrono::milliseconds limit)
{
    try {
        auto connecting = tcpConnect(endpoint.address, endpoint.port, limit);
        const ConnectAttempt attempt = co_await std::move(connecting);
        co_return attempt.outcome == ConnectAttempt::Outcome::opened;
    } catch (...) {
        // A throw counts as unreachable here, so through neutralVerdict it leads to the network
        // verdict and not to none.
        co_return false;
    }
}

QCoro::Task<std::optional<PlaybackFailure>> probeNetworkOnly(QString url, NetworkProbeOptions options)
{
    const std::optional<ProbeTarget> target = probeTarget(url);
    if (!target) co_return std::nullopt;
    // The await has to stand inside the try block, because an exception from the steps surfaces
    // there.
    try {
        auto steps = networkOnlySteps(*target, std::move(options));
        co_return co_await std::move(steps);
    } catch (...) {
        co_return std::nullopt;
    }
}

namespace {

// The channel probe of an http or https URL; none for another URL or a failure of another kind.
QCoro::Task<std::optional<ChannelProbe>> probeChannel(QString url, ChannelProbeOptions options)
{
    // Used only as a filter. The full URL is parsed again below with the same trimming and mode,
    // because the request needs the path and query that the target leaves out.
    if (!probeTarget(url)) co_return std::nullopt;
    try {
        auto steps = channelSteps(QUrl(url.trimmed(), QUrl::TolerantMode), options);
        co_return co_await std::move(steps);
    } catch (...) {
        co_return std::nullopt;
    }
}

} // namespace

QCoro::Task<std::optional<PlaybackFailure>> probeChannelReachability(QString url, ChannelProbeOptions options)
{
    auto probing = probeChannel(std::move(url), options);
    const std::optional<ChannelProbe> probe = co_await std::move(probing);
    // None has two meanings here: the probe found nothing to blame, or it could not run.
    // probeServerAnswer keeps these apart.
    co_return probe ? probe->verdict : std::nullopt;
}

QCoro::Task<std::optional<ServerAnswer>> probeServerAnswer(QString url, ChannelProbeOptions options)
{
    // Sends a request of its own, so asking for both verdict and answer of one URL contacts the
    // server twice and the two may differ.
    auto probing = probeChannel(std::move(url), options);
    const std::optional<ChannelProbe> probe = co_await std::move(probing);
    if (!probe) co_return std::nullopt;
    co_return probe->answer;
}
