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

QCoro::Task<std::optional<std::vector<QByteArray>>> cappedGet(QNetworkAccessManager* network, QNetworkRequest request,
                                                              std::chrono::milliseconds timeout, qint64 maxBody)
{
    QNetworkReply* reply = network->get(request);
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
    if (state->timedOut || state->tooLarge) co_return std::nullopt;
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || status.toInt() != 200 || reply->error() != QNetworkReply::NoError) co_return std::nullopt;
    if (reply->bytesAvailable() > 0) {
        QByteArray piece = reply->readAll();
        state->size += piece.size();
        state->pieces.push_back(std::move(piece));
    }
    if (state->size > maxBody) co_return std::nullopt;
    std::optional<std::vector<QByteArray>> pieces(std::move(state->pieces));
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
