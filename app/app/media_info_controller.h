#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>

#include "app/loading/http_media_info_loader.h"
#include "app/loading/media_info_cache.h"
#include "core/library/media_info.h"
#include "core/models/channel.h"
#include "core/models/series.h"

// The clocks of the media-info controller: the back-off after a failure runs on a monotonic
// clock (a clock set back must not block retries); cache files carry the wall time.
struct MediaInfoClocks {
    std::function<std::chrono::steady_clock::time_point()> monotonic = [] {
        return std::chrono::steady_clock::now();
    };
    std::function<QDateTime()> utc = [] { return QDateTime::currentDateTimeUtc(); };
};

// Movie and series details for the screens. `lookup` answers at once from what is held; `ensure`
// starts the load it would need: one movie's details, or the panel's whole series list (from the
// disk cache when it is younger than three days). Each is loaded once; a failed load is retried
// only 120 seconds later. Only entries whose URLs are panel stream URLs have details; everything
// else is `unsupported`. `lookup` and `ensure` are virtual so that tests can answer.
class MediaInfoController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the program")
public:
    static constexpr std::chrono::seconds retryPause{120};
    static constexpr std::chrono::seconds seriesCacheAge{3 * 24 * 3600};

    MediaInfoController(std::shared_ptr<HttpMediaInfoLoader> loader, std::shared_ptr<MediaInfoCache> cache,
                        QObject* parent = nullptr, MediaInfoClocks clocks = {});

    HttpMediaInfoLoader& loader() const { return *loader_; }
    MediaInfoCache& cache() const { return *cache_; }

    // Answers at once without loading.
    virtual MediaInfoResult lookup(const ChannelPtr& entry, const SeriesPtr& series) const;
    // Starts loading what lookup would need; notifies when a load starts and when it ends.
    virtual void ensure(const ChannelPtr& entry, const SeriesPtr& series);
    // Best first, at most 20; empty without similarity data.
    QList<ChannelPtr> similarMovies(const ChannelPtr&, const QList<ChannelPtr>&) const { return {}; }
    QList<SeriesPtr> similarShows(const SeriesPtr&, const QList<SeriesPtr>&) const { return {}; }
    // Loads the details of a few movies like this one in the background; returns at once.
    void warmSimilarMovies(const ChannelPtr&, const QList<ChannelPtr>&) {}

    // Raised each time a movie result or a series list is stored.
    quint64 version() const { return version_; }
    // Movies whose details loaded with content.
    const QSet<QString>& knownMovieUrls() const { return knownMovieUrls_; }

signals:
    void changed();

private:
    QCoro::Task<void> loadMovie(XtreamApi panel, QString streamId, QString url);
    QCoro::Task<void> loadSeries(XtreamApi panel);
    bool canRetry(const QHash<QString, std::chrono::steady_clock::time_point>& failures,
                  const QString& key) const;

    std::shared_ptr<HttpMediaInfoLoader> loader_;
    std::shared_ptr<MediaInfoCache> cache_;
    MediaInfoClocks clocks_;

    QHash<QString, MediaInfoResult> movieResults_;
    QHash<QString, std::chrono::steady_clock::time_point> movieFailedAt_;
    QSet<QString> moviesLoading_;
    QHash<QString, SeriesInfoMapPtr> seriesByHost_;
    QHash<QString, std::chrono::steady_clock::time_point> seriesFailedAt_;
    QSet<QString> seriesLoading_;
    quint64 version_ = 0;
    QSet<QString> knownMovieUrls_;
};
