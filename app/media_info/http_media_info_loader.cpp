/*
 * Downloads a film's details or a panel's whole series list and turns the reply into the library's
 * own types. Both requests go through one helper that applies the time and size limits and turns
 * failures into exceptions; the body comes back as separate pieces. These are moved to a worker,
 * joined into one padded buffer and parsed there, so the awaiting thread neither copies nor parses
 * a large body.
 */
#include "app/media_info/http_media_info_loader.h"

#include "app/loading/capped_get.h"
#include "app/media_info/media_info_exception.h"
#include "app/loading/panel_reply_json.h"
#include "app/loading/provider_network.h"
#include "core/library/panel_media_readers.h"
#include "core/util/off_thread.h"

#include <QNetworkAccessManager>

#include <simdjson.h>

#include <malloc.h>

#include <vector>

namespace {

// One buffer with the parser's padding after it; each piece is let go once copied. Blocks: for
// the worker.
QByteArray mediaJoinPieces(std::vector<QByteArray> pieces)
{
    qsizetype size = 0;
    for (const QByteArray& piece : pieces)
        size += piece.size();
    // A sole piece is handed on without a copy only when its spare capacity already covers the
    // padding simdjson may read past the end of the text.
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
    // Covers the rest: 20 MiB arriving in 1 MiB pieces is trimmed after 8 and 16 MiB in the loop,
    // and here for the last 4.
    if (sinceTrim > 0) malloc_trim(0);
    return body;
}

// Keeps a readable reply without details apart from an unreadable one: the first is valid with
// empty info, the second makes movie() throw.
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
    auto fetching = cappedFetch(network_.get(), providerRequest(uri), timeout, maxBody);
    CappedGetResult result = co_await std::move(fetching);
    if (result.timedOut) throw MediaInfoException::timeout();
    if (result.tooLarge) throw MediaInfoException::invalid();
    // Tested before networkError because Qt reports an HTTP error status as a network error too: a
    // 404 must surface as a status, not as a lost connection.
    if (result.status && *result.status != 200) throw MediaInfoException::status(*result.status);
    if (!result.status || result.networkError) throw MediaInfoException::offline();
    co_return std::move(result.pieces);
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
        // Null stands for an unreadable list and becomes an exception after the await; a map
        // without entries is still non-null and is returned.
        return map ? std::make_shared<const SeriesInfoMap>(std::move(*map)) : nullptr;
    });
    SeriesInfoMapPtr map = co_await std::move(decoding);
    if (!map) throw MediaInfoException::invalid();
    co_return map;
}
