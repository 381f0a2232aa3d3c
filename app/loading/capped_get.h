#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "app/loading/loop_wakeup.h"

class QNetworkAccessManager;


// The time and size limits of one request. Each one left empty does not apply.
struct FetchLimits {
    // Until the request is on its way (name lookup, connect, TLS).
    std::optional<std::chrono::milliseconds> connect;
    // From the start until the answer's own head (redirects that are followed do not count).
    std::optional<std::chrono::milliseconds> head;
    // Once the request is on its way: the longest the caller waits without a byte to read. Time
    // the caller spends elsewhere (a slow consumer) does not count.
    std::optional<std::chrono::milliseconds> stall;
    // The whole request.
    std::optional<std::chrono::milliseconds> total;
    // Body bytes read past this end the request.
    std::optional<qint64> maxBody;
};

struct FetchOptions {
    QByteArray method = QByteArrayLiteral("GET");
    QByteArray payload; // sent with any method but GET
    FetchLimits limits;
    // Body bytes the client may hold before it stops reading from the connection; 0: no bound.
    qint64 readBuffer = 0;
    // When set, every redirect is asked first and one refused ends the request; otherwise the
    // request's own redirect policy stands.
    std::function<bool(const QUrl& target)> allowRedirect;
};

// What ended a request before its answer did. `closed`: the network client was deleted, and with
// it the reply, while the request was under way (its owner went away).
enum class FetchStop { connectLimit, headLimit, stallLimit, totalLimit, tooLarge, refusedRedirect, closed };

// One request whose limits and redirect rule are kept here, read by a coroutine at its own pace:
// the caller checks what it needs, reads what it wants, and awaits changed() until something
// happens (bytes, the head, the end, a limit, a failure or wake()). A limit that passes aborts
// the reply and is told by stopped(). Lives on the thread that made it, which runs an event loop
// (the UI thread or a worker's); the reply is deleted with it, or first by its client, which then
// stops the request as `closed`.
class CappedReply {
public:
    CappedReply(QNetworkAccessManager& network, QNetworkRequest request, FetchOptions options = {});
    ~CappedReply();
    CappedReply(const CappedReply&) = delete;
    CappedReply& operator=(const CappedReply&) = delete;

    // Only while the request has not stopped as `closed`.
    QNetworkReply& reply() const { return *m_reply; }
    // Await as `co_await fetch.changed();`. Resumes from the event loop, never inside a signal.
    LoopWakeup::Awaiter changed();
    // Wakes the waiting caller (a cancellation, a consumer that made room).
    void wake() { m_wakeup.notify(); }

    std::optional<FetchStop> stopped() const { return m_stopped; }
    // The answer's own head is in; a redirect being followed is not it.
    bool headArrived() const;
    std::optional<int> status() const;
    // Nothing more will come: the reply finished and its bytes were read.
    bool ended() const;
    qint64 received() const { return m_received; }
    // The reply finished with an error, or went with its client.
    bool failed() const;

    // At most `most` bytes of the body; past the size limit nothing, and the request stops.
    QByteArray read(qint64 most);
    QByteArray readAll() { return read(std::numeric_limits<qint64>::max()); }
    // The caller made progress of its own (a disk write): the stall limit starts again.
    void keepAlive();
    void setStallLimit(std::optional<std::chrono::milliseconds> stall) { m_options.limits.stall = stall; }
    void abort();

private:
    void stop(FetchStop why);
    void onSent();

    FetchOptions m_options;
    // The client deletes its replies when it goes: never used once it is null.
    QPointer<QNetworkReply> m_reply;
    LoopWakeup m_wakeup;
    QObject m_context; // holds the connections: they end before the members they use
    QTimer m_connect;
    QTimer m_head;
    QTimer m_stall;
    QTimer m_total;
    bool m_sent = false;
    qint64 m_received = 0;
    std::optional<FetchStop> m_stopped;
};

// How a capped GET ended: the body's pieces as they arrived, or what stopped it.
struct CappedGetResult {
    std::vector<QByteArray> pieces;
    bool timedOut = false;
    bool tooLarge = false;
    std::optional<int> status; // the HTTP status, when the server answered one
    bool networkError = false;

    bool succeeded() const { return !timedOut && !tooLarge && status == 200 && !networkError; }
};

// A GET whose body is gathered in the pieces it arrived in, cut off when it grows past
// `maxBody` and given up after `timeout` for the whole request. The pieces are kept as Qt hands
// them over, to be joined on a worker: the UI thread neither copies nor touches a big body.
QCoro::Task<CappedGetResult> cappedFetch(QNetworkAccessManager* network, QNetworkRequest request,
                                         std::chrono::milliseconds timeout, qint64 maxBody);

// The same, with nothing for any failure: no connection, a status other than 200, a time-out or
// a body too large.
QCoro::Task<std::optional<std::vector<QByteArray>>> cappedGet(QNetworkAccessManager* network, QNetworkRequest request,
                                                              std::chrono::milliseconds timeout, qint64 maxBody);

// The pieces as one buffer. Blocks: for worker threads.
QByteArray joinCappedPieces(std::vector<QByteArray> pieces);
