#pragma once

#include "core/library/media_info.h"
#include "core/sources/xtream_api.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

struct MediaInfoLoaderLimits {
    std::chrono::milliseconds movieTimeout{15000};
    std::chrono::milliseconds seriesTimeout{90000};
    // Bodies are cut off here while they arrive (inflated size for gzip).
    qint64 maxMovieBody = qint64(4) << 20;
    qint64 maxSeriesBody = qint64(256) << 20;
};

// Fetches a movie's details ("get_vod_info") and a panel's series list ("get_series"). Every
// failure is a MediaInfoException: a status other than 200, a time-out of the whole request, no
// connection, or a body that is too large, not UTF-8 or not JSON. Replies are decoded on a
// worker thread. Virtual so tests can stand in for the panel.
class HttpMediaInfoLoader {
public:
    explicit HttpMediaInfoLoader(MediaInfoLoaderLimits limits = {});
    virtual ~HttpMediaInfoLoader();
    HttpMediaInfoLoader(const HttpMediaInfoLoader&) = delete;
    HttpMediaInfoLoader& operator=(const HttpMediaInfoLoader&) = delete;

    // Nothing when the panel's reply holds no details.
    virtual QCoro::Task<std::optional<MediaInfo>> movie(XtreamApi panel, QString streamId);
    virtual QCoro::Task<SeriesInfoMapPtr> series(XtreamApi panel);

private:
    QCoro::Task<std::vector<QByteArray>> get(QUrl uri, std::chrono::milliseconds timeout, qint64 maxBody);

    MediaInfoLoaderLimits limits_;
    std::unique_ptr<QNetworkAccessManager> network_;
};
