#pragma once

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

#include "core/player/playback_values.h"

// Two outside checks that tell "the user's network is down" from "the provider does not deliver
// this stream" without the engine. Both answer network, unavailable or no verdict (none: the
// probe cannot tell, or found nothing wrong), and neither ever fails.

// What a name lookup gave. `failed` is a name-resolution or socket error; a lookup that throws
// failed in some other way.
struct HostLookupResult {
    QList<QHostAddress> addresses;
    bool failed = false;
};
using HostLookup = std::function<QCoro::Task<HostLookupResult>(QString host)>;

// One TCP connection attempt. An opened connection is closed by whoever made it, before it
// answers, without sending anything. A connect that throws failed in some other way.
struct ConnectAttempt {
    enum class Outcome { opened, timedOut, socketError };
    Outcome outcome = Outcome::socketError;
    QString error; // the socket error's text, for a socket error
};
using TcpConnect = std::function<QCoro::Task<ConnectAttempt>(QHostAddress address, quint16 port)>;

// An address outside the provider's reach that answers TCP on 443 wherever the internet works:
// when it answers, a silent provider is the provider's problem. Nothing is ever sent to it.
struct NeutralEndpoint {
    QHostAddress address;
    quint16 port = 443;
};
NeutralEndpoint defaultNeutralEndpoint();

struct NetworkProbeOptions {
    HostLookup lookup;  // empty: the system's name lookup
    TcpConnect connect; // empty: a TCP connection bounded by connectLimit
    NeutralEndpoint neutral = defaultNeutralEndpoint();
    std::chrono::milliseconds lookupLimit{3000};
    std::chrono::milliseconds connectLimit{3000};
    std::chrono::milliseconds neutralLimit{2000};
};

// The system's name lookup.
QCoro::Task<HostLookupResult> systemHostLookup(QString host);
// A TCP connection to the address and port, given up after `limit`; closed at once when it opens.
QCoro::Task<ConnectAttempt> tcpConnect(QHostAddress address, quint16 port, std::chrono::milliseconds limit);

// Whether a TCP connection to the neutral endpoint opens within the limit.
QCoro::Task<bool> neutralReachable(NeutralEndpoint endpoint = defaultNeutralEndpoint(),
                                   std::chrono::milliseconds limit = std::chrono::seconds(2));

// Whether the machine reaches the stream's server at the TCP level at all: network when it
// does not and the neutral endpoint is silent too, none otherwise.
QCoro::Task<std::optional<PlaybackFailure>> probeNetworkOnly(QString url, NetworkProbeOptions options = {});

struct ChannelProbeOptions {
    std::chrono::milliseconds connectLimit{5000}; // the connection must open and the request go out
    std::chrono::milliseconds openLimit{6000};
    std::chrono::milliseconds headLimit{6000}; // from the request sent to the response head
};

// Asks the server for the first byte of the stream: unavailable for an error status or when it
// takes the request and stays silent (the network works: the provider does not deliver), network
// when it cannot be reached, none when it answers or the answer is not HTTP.
QCoro::Task<std::optional<PlaybackFailure>> probeChannelReachability(QString url,
                                                                     ChannelProbeOptions options = {});

// What the server did with that same request (see ServerAnswer); none when the URL is not one
// the probes check.
QCoro::Task<std::optional<ServerAnswer>> probeServerAnswer(QString url, ChannelProbeOptions options = {});
