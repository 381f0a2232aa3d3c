#include "app/loading/http_media_info_loader.h"

#include "app/loading/media_info_exception.h"
#include "app/loading/panel_reply_json.h"
#include "app/loading/provider_network.h"
#include "core/library/panel_media_readers.h"
#include "core/util/off_thread.h"

#include <QCoro/QCoroSignal>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScopeGuard>
#include <QTimer>

#include <simdjson.h>

#include <malloc.h>

#include <vector>

namespace {

// What a reply ran into while it arrived.
struct MediaReplyState {
    std::vector<QByteArray> pieces;
    qint64 size = 0;
    bool timedOut = false;
    bool tooLarge = false;
};

// Stops the reply from the event loop, never from inside one of its own signals.
void mediaReplyAbortLater(QNetworkReply* reply)
{
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
}

// One buffer with the parser's padding after it; each piece is let go once copied. Blocks: for
// the worker.
QByteArray mediaJoinPieces(std::vector<QByteArray> pieces)
{
    qsizetype size = 0;
    for (const QByteArray& piece : pieces)
        size += piece.size();
    if (pieces.size() == 1 && pieces.front().capacity() - size >= qsizetype(simdjson::SIMDJSON_PADDING))
        return std::move(pieces.front());
    QByteArray body;
    body.reserve(size + qsizetype(simdjson::SIMDJSON_PADDING));
    qsizetype sinceTrim = 0;
    for (QByteArray& piece : pieces) {
        body.append(piece.constData(), piece.size());
        sinceTrim += piece.size();
        piece = QByteArray();
        // The pieces are small heap blocks: their memory goes back to the system as they are
        // copied, or the body would be held twice at its end.
        if (sinceTrim >= qsizetype(8) << 20) {
            malloc_trim(0);
            sinceTrim = 0;
        }
    }
    if (sinceTrim > 0) malloc_trim(0);
    return body;
}

struct MediaMovieDecoding {
    bool valid = false;
    std::optional<MediaInfo> info;
};

} // namespace

HttpMediaInfoLoader::HttpMediaInfoLoader(MediaInfoLoaderLimits limits)
    : limits_(limits), network_(createProviderNetwork())
{
}

HttpMediaInfoLoader::~HttpMediaInfoLoader() = default;

QCoro::Task<std::vector<QByteArray>> HttpMediaInfoLoader::get(QUrl uri, std::chrono::milliseconds timeout,
                                                              qint64 maxBody)
{
    QNetworkReply* reply = network_->get(providerRequest(uri));
    // Qt's own buffer stays small: the body is gathered here, where its cap is checked.
    reply->setReadBufferSize(qint64(1) << 20);
    auto state = std::make_shared<MediaReplyState>();
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, reply, [reply, state] {
        state->timedOut = true;
        mediaReplyAbortLater(reply);
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, state, maxBody] {
        if (state->tooLarge || state->timedOut) {
            reply->readAll();
            return;
        }
        // The pieces are kept as Qt hands them over and joined on the worker: the UI thread
        // neither copies nor touches a big body's memory.
        QByteArray piece = reply->readAll();
        state->size += piece.size();
        if (state->size > maxBody) {
            state->tooLarge = true;
            state->pieces.clear();
            mediaReplyAbortLater(reply);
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
    if (state->timedOut) throw MediaInfoException::timeout();
    if (state->tooLarge) throw MediaInfoException::invalid();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (status.isValid() && status.toInt() != 200) throw MediaInfoException::status(status.toInt());
    if (!status.isValid() || reply->error() != QNetworkReply::NoError) throw MediaInfoException::offline();
    if (reply->bytesAvailable() > 0) {
        QByteArray piece = reply->readAll();
        state->size += piece.size();
        state->pieces.push_back(std::move(piece));
    }
    if (state->size > maxBody) throw MediaInfoException::invalid();
    co_return std::move(state->pieces);
}

QCoro::Task<std::optional<MediaInfo>> HttpMediaInfoLoader::movie(XtreamApi panel, QString streamId)
{
    auto fetching = get(panel.vodInfoUri(streamId), limits_.movieTimeout, limits_.maxMovieBody);
    std::vector<QByteArray> pieces = co_await std::move(fetching);
    auto decoding = runOffThread([pieces = std::move(pieces)]() mutable {
        MediaMovieDecoding out;
        out.valid =
            readPanelReply(mediaJoinPieces(std::move(pieces)),
                           [&out](const simdjson::dom::element& root) { out.info = parseVodInfo(root); });
        return out;
    });
    MediaMovieDecoding decoded = co_await std::move(decoding);
    if (!decoded.valid) throw MediaInfoException::invalid();
    co_return std::move(decoded.info);
}

QCoro::Task<SeriesInfoMapPtr> HttpMediaInfoLoader::series(XtreamApi panel)
{
    auto fetching = get(panel.seriesListUri(), limits_.seriesTimeout, limits_.maxSeriesBody);
    std::vector<QByteArray> pieces = co_await std::move(fetching);
    auto decoding = runOffThread([pieces = std::move(pieces)]() mutable -> SeriesInfoMapPtr {
        std::optional<SeriesInfoMap> map = parseSeriesList(mediaJoinPieces(std::move(pieces)));
        return map ? std::make_shared<const SeriesInfoMap>(std::move(*map)) : nullptr;
    });
    SeriesInfoMapPtr map = co_await std::move(decoding);
    if (!map) throw MediaInfoException::invalid();
    co_return map;
}
