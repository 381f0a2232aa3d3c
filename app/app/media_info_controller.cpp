#include "app/app/media_info_controller.h"

#include "app/loading/media_info_exception.h"
#include "core/util/start_detached.h"

namespace {

QString mediaMovieKey(const XtreamApi& panel, const QString& streamId)
{
    return panel.hostKey() + QLatin1Char('|') + streamId;
}

QCoro::Task<void> mediaWriteSeriesCache(std::shared_ptr<MediaInfoCache> cache, QString hostKey,
                                        SeriesInfoMapPtr series, QDateTime now)
{
    auto writing = cache->writeSeries(hostKey, series, now);
    co_await std::move(writing);
}

} // namespace

MediaInfoController::MediaInfoController(std::shared_ptr<HttpMediaInfoLoader> loader,
                                         std::shared_ptr<MediaInfoCache> cache, QObject* parent,
                                         MediaInfoClocks clocks)
    : QObject(parent), loader_(std::move(loader)), cache_(std::move(cache)), clocks_(std::move(clocks))
{
}

MediaInfoResult MediaInfoController::lookup(const ChannelPtr& entry, const SeriesPtr& series) const
{
    static const MediaInfoResult unsupported{MediaInfoStatus::unsupported, std::nullopt};
    static const MediaInfoResult loading{MediaInfoStatus::loading, std::nullopt};
    static const MediaInfoResult unavailable{MediaInfoStatus::unavailable, std::nullopt};
    if (!entry) return unsupported;
    const QString url = entry->url();
    const std::optional<XtreamApi> panel = XtreamApi::fromStreamUrl(url);
    if (!panel) return unsupported;
    const ContentKind kind = entry->kind();
    if (kind == ContentKind::series && series) {
        const QString host = panel->hostKey();
        const SeriesInfoMapPtr map = seriesByHost_.value(host);
        if (!map) return seriesLoading_.contains(host) ? loading : unavailable;
        std::optional<MediaInfo> info = map->findFirst(seriesInfoKeys(series->title));
        return info ? MediaInfoResult{MediaInfoStatus::ready, std::move(info)} : unavailable;
    }
    if (kind == ContentKind::movie) {
        if (const std::optional<QString> streamId = xtreamStreamId(url)) {
            const QString key = mediaMovieKey(*panel, *streamId);
            if (moviesLoading_.contains(key)) return loading;
            const auto held = movieResults_.constFind(key);
            return held == movieResults_.cend() ? unavailable : *held;
        }
    }
    return unsupported;
}

void MediaInfoController::ensure(const ChannelPtr& entry, const SeriesPtr& series)
{
    if (!entry) return;
    const QString url = entry->url();
    const std::optional<XtreamApi> panel = XtreamApi::fromStreamUrl(url);
    if (!panel) return;
    const ContentKind kind = entry->kind();
    if (kind == ContentKind::series && series) {
        startDetached(loadSeries(*panel), QStringLiteral("No se pudo cargar la lista de series"));
    } else if (kind == ContentKind::movie) {
        if (const std::optional<QString> streamId = xtreamStreamId(url))
            startDetached(loadMovie(*panel, *streamId, url), QStringLiteral("No se pudo cargar la película"));
    }
}

bool MediaInfoController::canRetry(const QHash<QString, std::chrono::steady_clock::time_point>& failures,
                                   const QString& key) const
{
    const auto failed = failures.constFind(key);
    return failed == failures.cend() || clocks_.monotonic() - *failed >= retryPause;
}

QCoro::Task<void> MediaInfoController::loadMovie(XtreamApi panel, QString streamId, QString url)
{
    const QString key = mediaMovieKey(panel, streamId);
    if (movieResults_.contains(key) || moviesLoading_.contains(key) || !canRetry(movieFailedAt_, key))
        co_return;
    moviesLoading_.insert(key);
    emit changed();

    const QPointer<MediaInfoController> self(this);
    const std::shared_ptr<HttpMediaInfoLoader> loader = loader_;
    std::optional<MediaInfo> info;
    bool loaded = false;
    bool failed = false;
    try {
        auto loading = loader->movie(panel, streamId);
        info = co_await std::move(loading);
        loaded = true;
    } catch (const MediaInfoException&) {
        failed = true;
    } catch (...) {
        // Not a panel's answer: not remembered, so the next ensure asks again.
    }
    if (!self) co_return;
    if (loaded) {
        if (info) knownMovieUrls_.insert(url);
        movieResults_.insert(key, info ? MediaInfoResult{MediaInfoStatus::ready, std::move(info)}
                                       : MediaInfoResult{MediaInfoStatus::unavailable, std::nullopt});
        movieFailedAt_.remove(key);
        ++version_;
    } else if (failed) {
        movieFailedAt_.insert(key, clocks_.monotonic());
    }
    moviesLoading_.remove(key);
    emit changed();
}

QCoro::Task<void> MediaInfoController::loadSeries(XtreamApi panel)
{
    const QString host = panel.hostKey();
    if (seriesByHost_.contains(host) || seriesLoading_.contains(host) || !canRetry(seriesFailedAt_, host))
        co_return;
    seriesLoading_.insert(host);
    emit changed();

    const QPointer<MediaInfoController> self(this);
    const std::shared_ptr<HttpMediaInfoLoader> loader = loader_;
    const std::shared_ptr<MediaInfoCache> cache = cache_;
    SeriesInfoMapPtr map;
    bool failed = false;
    try {
        auto reading = cache->readSeries(host, seriesCacheAge, clocks_.utc());
        map = co_await std::move(reading);
    } catch (...) {
    }
    // A list without series ids is of no use to the detail page: it is loaded again.
    if (map && !map->isEmpty() && !map->hasSeriesIds()) map.reset();
    if (!map) {
        try {
            auto loading = loader->series(panel);
            map = co_await std::move(loading);
            if (map && self)
                startDetached(mediaWriteSeriesCache(cache, host, map, clocks_.utc()),
                              QStringLiteral("No se pudo guardar la lista de series"));
        } catch (const MediaInfoException&) {
            failed = true;
        } catch (...) {
        }
    }
    if (!self) co_return;
    if (map) {
        seriesByHost_.insert(host, map);
        seriesFailedAt_.remove(host);
        ++version_;
    } else if (failed) {
        seriesFailedAt_.insert(host, clocks_.monotonic());
    }
    seriesLoading_.remove(host);
    emit changed();
}
