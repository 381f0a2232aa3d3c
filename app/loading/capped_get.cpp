#include "app/loading/capped_get.h"

#include <QCoro/QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QScopeGuard>
#include <QTimer>

#include <memory>

namespace {

struct CappedGetState {
    std::vector<QByteArray> pieces;
    qint64 size = 0;
    bool timedOut = false;
    bool tooLarge = false;
};

// Stops the reply from the event loop, never from inside one of its own signals.
void cappedGetAbortLater(QNetworkReply* reply)
{
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

} // namespace

QCoro::Task<CappedGetResult> cappedFetch(QNetworkAccessManager* network, QNetworkRequest request,
                                         std::chrono::milliseconds timeout, qint64 maxBody)
{
    QNetworkReply* reply = network->get(request);
    // Qt's own buffer stays small: the body is gathered here, where its cap is checked.
    reply->setReadBufferSize(qint64(1) << 20);
    auto state = std::make_shared<CappedGetState>();
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [reply, state] {
        state->timedOut = true;
        cappedGetAbortLater(reply);
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, state, maxBody] {
        QByteArray piece = reply->readAll();
        if (state->tooLarge || state->timedOut) return;
        state->size += piece.size();
        if (state->size > maxBody) {
            state->tooLarge = true;
            state->pieces.clear();
            cappedGetAbortLater(reply);
        } else if (!piece.isEmpty()) {
            state->pieces.push_back(std::move(piece));
        }
    });
    const auto release = qScopeGuard([reply] {
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        if (!reply->isFinished()) reply->abort();
        reply->deleteLater();
    });
    timer.start(timeout);
    if (!reply->isFinished()) {
        auto finishing = qCoro(reply, &QNetworkReply::finished);
        co_await std::move(finishing);
    }
    timer.stop();
    CappedGetResult result;
    result.timedOut = state->timedOut;
    result.tooLarge = state->tooLarge;
    if (result.timedOut || result.tooLarge) co_return result;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid()) result.status = status.toInt();
    result.networkError = reply->error() != QNetworkReply::NoError;
    if (!result.succeeded()) co_return result;
    if (reply->bytesAvailable() > 0) {
        QByteArray piece = reply->readAll();
        state->size += piece.size();
        state->pieces.push_back(std::move(piece));
    }
    result.tooLarge = state->size > maxBody;
    if (!result.tooLarge) result.pieces = std::move(state->pieces);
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
    if (pieces.size() == 1) return std::move(pieces.front());
    qsizetype size = 0;
    for (const QByteArray& piece : pieces) size += piece.size();
    QByteArray body;
    body.reserve(size);
    for (QByteArray& piece : pieces) {
        body.append(piece);
        piece = QByteArray();
    }
    return body;
}
