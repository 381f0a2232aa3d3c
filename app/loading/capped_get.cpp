/*
 * Runs one HTTP request under time and size limits and hands its body to a coroutine. Signals and
 * timers do not deliver data: they update the state and notify m_wakeup, and the coroutine then
 * looks at the state, reads, and awaits changed() again. The limits, a refused redirect and a
 * deleted client all go through stop(), which records the reason. cappedFetch is such a reading
 * loop, cappedGet reduces its result to pieces or nothing, and joinCappedPieces makes one buffer
 * of them.
 */
#include "app/loading/capped_get.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

CappedReply::CappedReply(QNetworkAccessManager& network, QNetworkRequest request, FetchOptions options)
    : m_options(std::move(options))
{
    // Under this policy Qt holds a redirect until redirectAllowed is emitted, which gives the
    // handler below its say. It replaces the policy the request came with.
    if (m_options.allowRedirect)
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = nullptr;
    if (m_options.method == "GET")
        reply = network.get(request);
    else if (m_options.method == "POST")
        reply = network.post(request, m_options.payload);
    else
        reply = network.sendCustomRequest(request, m_options.method, m_options.payload);
    m_reply = reply;
    if (m_options.readBuffer > 0) reply->setReadBufferSize(m_options.readBuffer);

    const FetchLimits& limits = m_options.limits;
    // Connects a timer to its stop reason and starts it only when a limit is given.
    const auto arm = [this](QTimer& timer, FetchStop why, std::optional<std::chrono::milliseconds> limit) {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, &m_context, [this, why] { stop(why); });
        if (limit) timer.start(*limit);
    };
    arm(m_connect, FetchStop::connectLimit, limits.connect);
    arm(m_head, FetchStop::headLimit, limits.head);
    arm(m_total, FetchStop::totalLimit, limits.total);
    // Connected here but not started: changed() starts it with the limit in force at that moment,
    // which setStallLimit may have altered.
    arm(m_stall, FetchStop::stallLimit, std::nullopt);

    QObject::connect(reply, &QNetworkReply::requestSent, &m_context, [this] { onSent(); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &m_context, [this] {
        // A head or body bytes also prove that the request went out, so the connect limit ends
        // here even if requestSent has not been seen.
        onSent();
        if (headArrived()) m_head.stop();
        m_wakeup.notify();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, &m_context, [this] {
        onSent();
        m_wakeup.notify();
    });
    QObject::connect(reply, &QNetworkReply::finished, &m_context, [this] {
        m_connect.stop();
        m_head.stop();
        m_total.stop();
        m_wakeup.notify();
    });
    // A reset or a refusal is told here, possibly before the reply counts as finished.
    QObject::connect(reply, &QNetworkReply::errorOccurred, &m_context, [this] { m_wakeup.notify(); });
    // Its client went (a service torn down under a request): nothing of the reply may be touched.
    QObject::connect(reply, &QObject::destroyed, &m_context, [this] { stop(FetchStop::closed); });
    if (m_options.allowRedirect) {
        QObject::connect(reply, &QNetworkReply::redirected, &m_context, [this](const QUrl& target) {
            if (m_options.allowRedirect(target))
                emit m_reply->redirectAllowed();
            else
                stop(FetchStop::refusedRedirect);
        });
    }
}

CappedReply::~CappedReply()
{
    QNetworkReply* const reply = m_reply.data();
    if (!reply) return;
    // Disconnected before the abort, because abort emits signals at once and their handlers would
    // run on an object being destroyed.
    QObject::disconnect(reply, nullptr, nullptr, nullptr);
    if (!reply->isFinished()) reply->abort();
    // The caller may be running inside one of the reply's own signals.
    reply->deleteLater();
}

void CappedReply::onSent()
{
    // Several signals lead here and the first one counts. The flag is not reset, so the connect
    // limit does not start again for a redirect's next request.
    if (m_sent) return;
    m_sent = true;
    m_connect.stop();
    // The caller's next wait starts the stall limit.
    m_wakeup.notify();
}

LoopWakeup::Awaiter CappedReply::changed()
{
    // A running stall timer is left alone, so being woken without bytes does not extend the limit:
    // with 10 s allowed and a wake() after 4 s, the next wait has 6 s left. read() stops the timer
    // once it gets bytes.
    if (m_sent && m_options.limits.stall && !m_stall.isActive() && m_reply && !m_reply->isFinished())
        m_stall.start(*m_options.limits.stall);
    return m_wakeup.wait();
}

bool CappedReply::headArrived() const
{
    const std::optional<int> code = status();
    // A 3xx code counts only once the reply has finished, since until then the redirect may still
    // be followed: an unfinished 302 gives false, the same 302 as the final answer gives true.
    return code && m_reply && !(*code >= 300 && *code < 400 && !m_reply->isFinished());
}

std::optional<int> CappedReply::status() const
{
    if (!m_reply) return std::nullopt;
    const QVariant code = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    return code.isValid() ? std::optional<int>(code.toInt()) : std::nullopt;
}

bool CappedReply::ended() const
{
    // A finished reply with bytes left has not ended, so a reading loop still collects the tail.
    return !m_reply || (m_reply->isFinished() && m_reply->bytesAvailable() == 0);
}

bool CappedReply::failed() const
{
    return !m_reply || m_reply->error() != QNetworkReply::NoError;
}

QByteArray CappedReply::read(qint64 most)
{
    if (m_stopped || most <= 0 || !m_reply) return {};
    QByteArray bytes = m_reply->read(std::min(most, m_reply->bytesAvailable()));
    if (bytes.isEmpty()) return bytes;
    m_stall.stop();
    m_received += bytes.size();
    // The piece that crosses the limit is dropped whole: with a limit of 100 and 90 received, 20
    // more make 110 and the caller gets nothing. Exactly 100 passes.
    if (m_options.limits.maxBody && m_received > *m_options.limits.maxBody) {
        stop(FetchStop::tooLarge);
        return {};
    }
    return bytes;
}

void CappedReply::keepAlive()
{
    // start() without an argument restarts the full interval. An idle timer stays idle until the
    // next changed().
    if (m_stall.isActive()) m_stall.start();
}

void CappedReply::abort()
{
    // Leaves m_stopped empty, so the caller sees a failed reply and no stop reason.
    if (m_reply && !m_reply->isFinished()) m_reply->abort();
}

void CappedReply::stop(FetchStop why)
{
    if (m_stopped) return;
    // Set before the abort, whose signals run handlers at once; the first reason stays, whatever
    // follows.
    m_stopped = why;
    for (QTimer* timer : {&m_connect, &m_head, &m_stall, &m_total})
        timer->stop();
    // From a timer or the caller's coroutine; a redirect's signal is left before the abort.
    if (!m_reply) {
        // Gone with its client: nothing to abort.
    } else if (why == FetchStop::refusedRedirect)
        QMetaObject::invokeMethod(m_reply.data(), &QNetworkReply::abort, Qt::QueuedConnection);
    else
        abort();
    m_wakeup.notify();
}

QCoro::Task<CappedGetResult> cappedFetch(QNetworkAccessManager* network, QNetworkRequest request,
                                         std::chrono::milliseconds timeout, qint64 maxBody)
{
    FetchOptions options;
    options.limits.total = timeout;
    options.limits.maxBody = maxBody;
    // Qt's own buffer stays small: the body is gathered here, where its cap is checked.
    options.readBuffer = qint64(1) << 20;
    CappedReply fetch(*network, std::move(request), std::move(options));
    std::vector<QByteArray> pieces;
    while (!fetch.stopped() && !fetch.ended()) {
        if (QByteArray piece = fetch.readAll(); !piece.isEmpty()) {
            pieces.push_back(std::move(piece));
            continue;
        }
        // Reached with nothing read. After a body that grew too large the aborted reply is
        // finished, so the loop leaves here instead of waiting.
        if (fetch.reply().isFinished()) break;
        co_await fetch.changed();
    }
    CappedGetResult result;
    result.timedOut = fetch.stopped() == FetchStop::totalLimit;
    result.tooLarge = fetch.stopped() == FetchStop::tooLarge;
    if (result.timedOut || result.tooLarge) co_return result;
    // A reply that went with its client gives no status and counts as a network error, so
    // succeeded() is false.
    result.status = fetch.status();
    result.networkError = fetch.failed();
    if (result.succeeded()) result.pieces = std::move(pieces);
    co_return result;
}

QCoro::Task<std::optional<std::vector<QByteArray>>> cappedGet(QNetworkAccessManager* network, QNetworkRequest request,
                                                              std::chrono::milliseconds timeout, qint64 maxBody)
{
    auto fetching = cappedFetch(network, std::move(request), timeout, maxBody);
    CappedGetResult result = co_await std::move(fetching);
    if (!result.succeeded()) co_return std::nullopt;
    std::optional<std::vector<QByteArray>> pieces(std::move(result.pieces));
    co_return pieces;
}

QByteArray joinCappedPieces(std::vector<QByteArray> pieces)
{
    // A single piece is moved out without copying its bytes.
    if (pieces.size() == 1) return std::move(pieces.front());
    qsizetype size = 0;
    for (const QByteArray& piece : pieces) size += piece.size();
    QByteArray body;
    body.reserve(size);
    for (QByteArray& piece : pieces) {
        body.append(piece);
        // Drops each piece once it is copied, so the pieces and the full body are not both held to
        // the end.
        piece = QByteArray();
    }
    return body;
}
