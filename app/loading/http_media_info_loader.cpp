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

#include <algorithm>

namespace {

// What a reply ran into while it arrived.
struct MediaReplyState {
    QByteArray body;
    bool timedOut = false;
    bool tooLarge = false;
};

// Stops the reply from the event loop, never from inside one of its own signals.
void mediaReplyAbortLater(QNetworkReply* reply)
{
    QMetaObject::invokeMethod(reply, &QNetworkReply::abort, Qt::QueuedConnection);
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

QCoro::Task<QByteArray> HttpMediaInfoLoader::get(QUrl uri, std::chrono::milliseconds timeout, qint64 maxBody)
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
    QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, state, maxBody] {
        // Room for the whole announced body and the parser's padding, so it is never copied.
        const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        if (announced > 0 && announced <= maxBody && state->body.isEmpty())
            state->body.reserve(qsizetype(announced) + qsizetype(simdjson::SIMDJSON_PADDING));
    });
    QObject::connect(reply, &QIODevice::readyRead, reply, [reply, state, maxBody] {
        if (state->tooLarge || state->timedOut) {
            reply->readAll();
            return;
        }
        // Read straight into the body: the UI thread copies each byte once.
        const qint64 available = reply->bytesAvailable();
        const qsizetype size = state->body.size();
        if (available > 0 && size + available <= maxBody) {
            state->body.resize(size + qsizetype(available));
            const qint64 read = reply->read(state->body.data() + size, available);
            state->body.resize(size + qsizetype(std::max<qint64>(read, 0)));
        } else if (available > 0) {
            state->tooLarge = true;
            state->body = QByteArray();
            mediaReplyAbortLater(reply);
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
    if (reply->bytesAvailable() > 0) state->body.append(reply->readAll());
    if (state->body.size() > maxBody) throw MediaInfoException::invalid();
    co_return std::move(state->body);
}

QCoro::Task<std::optional<MediaInfo>> HttpMediaInfoLoader::movie(XtreamApi panel, QString streamId)
{
    auto fetching = get(panel.vodInfoUri(streamId), limits_.movieTimeout, limits_.maxMovieBody);
    QByteArray body = co_await std::move(fetching);
    auto decoding = runOffThread([body = std::move(body)]() mutable {
        MediaMovieDecoding out;
        out.valid = readPanelReply(
            std::move(body), [&out](const simdjson::dom::element& root) { out.info = parseVodInfo(root); });
        return out;
    });
    MediaMovieDecoding decoded = co_await std::move(decoding);
    if (!decoded.valid) throw MediaInfoException::invalid();
    co_return std::move(decoded.info);
}

QCoro::Task<SeriesInfoMapPtr> HttpMediaInfoLoader::series(XtreamApi panel)
{
    auto fetching = get(panel.seriesListUri(), limits_.seriesTimeout, limits_.maxSeriesBody);
    QByteArray body = co_await std::move(fetching);
    auto decoding = runOffThread([body = std::move(body)]() mutable -> SeriesInfoMapPtr {
        std::optional<SeriesInfoMap> map = parseSeriesList(std::move(body));
        return map ? std::make_shared<const SeriesInfoMap>(std::move(*map)) : nullptr;
    });
    SeriesInfoMapPtr map = co_await std::move(decoding);
    if (!map) throw MediaInfoException::invalid();
    co_return map;
}
