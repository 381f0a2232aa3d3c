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
#include <optional>
#include <utility>
#include <vector>

#include "app/media_info/http_media_info_loader.h"
#include "app/media_info/media_info_cache.h"
#include "core/library/media_info.h"
#include "core/library/similar_titles.h"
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
// else is `unsupported`. It also ranks similar titles from what it holds, remembering each
// answer until the next stored result. `lookup` and `ensure` are virtual so that tests can answer.
class MediaInfoController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the program")
public:
    static constexpr std::chrono::seconds retryPause{120};
    static constexpr std::chrono::seconds seriesCacheAge{3 * 24 * 3600};
    // Movies a warm-up loads at most.
    static constexpr int warmLimit = 12;

    MediaInfoController(std::shared_ptr<HttpMediaInfoLoader> loader, std::shared_ptr<MediaInfoCache> cache,
                        QObject* parent = nullptr, MediaInfoClocks clocks = {});

    HttpMediaInfoLoader& loader() const { return *loader_; }
    MediaInfoCache& cache() const { return *cache_; }

    // Answers at once without loading.
    virtual MediaInfoResult lookup(const ChannelPtr& entry, const SeriesPtr& series) const;
    // Starts loading what lookup would need; notifies when a load starts and when it ends.
    virtual void ensure(const ChannelPtr& entry, const SeriesPtr& series);
    // The movies of the pool most like this one (its group's and those with details), best
    // first, at most 20. Remembered per movie until the next stored result, while the caller
    // passes the same list.
    QList<ChannelPtr> similarMovies(const ChannelPtr& entry, const QList<ChannelPtr>& pool) const;
    // The series of the pool most like this one, remembered as similarMovies.
    QList<SeriesPtr> similarShows(const SeriesPtr& series, const QList<SeriesPtr>& pool) const;
    // Loads, one after another, the details of up to 12 movies of this movie's group on its
    // panel, nearest year first; once per movie for the life of the process. Returns at once.
    void warmSimilarMovies(const ChannelPtr& entry, const QList<ChannelPtr>& pool);

    // What is held about an entry (and its series), loading nothing.
    std::optional<MediaInfo> knownInfo(const Channel& entry, const Series* series) const;
    SimilarityProfile movieProfile(const Channel& entry) const;
    SimilarityProfile showProfile(const Series& series) const;
    // How many similar-title answers were computed rather than remembered.
    quint64 similarComputations() const { return similarComputations_; }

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
    void storedResult();
    QCoro::Task<void> warmMovies(QList<ChannelPtr> candidates);

    // What a movie of the pool gives the ranking that no load can change.
    struct MovieFacts {
        QString url;
        QString movieKey; // empty without a panel or a stream id
        QString normalizedName;
        std::optional<QString> foldedGroup;
        std::optional<int> nameYear;
    };
    MovieFacts movieFacts(const Channel& entry) const;
    SimilarityProfile movieProfileOf(const Channel& entry, const MovieFacts& facts) const;

    // The last answer per title with the pool it was computed from (its copy keeps that list
    // data alive, so a freed list is never taken for a new one at the same address).
    template <typename T>
    struct SimilarMemo {
        QList<T> pool;
        QList<T> answer;
        quint64 version = 0;
    };
    // A series of one pool as the ranking reads it.
    struct PooledShow {
        QString key;
        QString foldedTitle;
        SimilarityProfile profile;
    };
    // Series by position in one pool, valid until the next stored series list.
    struct ShowPoolCache {
        QList<SeriesPtr> pool;
        quint64 seriesVersion = 0;
        std::vector<std::optional<PooledShow>> shows;
        // The previous pool's series, taken over when a new pool holds them again (a shelf
        // asked with a new list would otherwise profile every series anew).
        QHash<const Series*, std::pair<SeriesPtr, PooledShow>> earlier;
    };
    // A movie of one pool as the ranking reads it; the profile is remade after a stored result.
    struct PooledMovie {
        ChannelPtr channel; // keeps the key's address from being reused
        MovieFacts facts;
        QString foldedTitle;
        SimilarityProfile profile;
        quint64 profileVersion = 0;
        bool hasProfile = false;
    };
    // The pool of the last similarMovies call, indexed once so that a call visits only its
    // group's movies and those with details, not the whole pool. Its copy keeps the list data
    // (and so the channels the keys point at) alive.
    struct MoviePoolIndex {
        QList<ChannelPtr> pool;
        // Folded group → positions in the pool, ascending.
        QHash<QString, std::vector<qsizetype>> byGroup;
        // Positions chained by URL hash (built when movies with details are first asked for).
        bool urlsIndexed = false;
        std::vector<quint64> urlHashes;
        std::vector<qint32> urlBuckets; // hash & mask → first position, -1 none
        std::vector<qint32> urlNext;    // position → next position in its bucket
        QHash<const Channel*, PooledMovie> movies;
        // The previous pool's movies, taken over when met again in this one.
        QHash<const Channel*, PooledMovie> earlier;
    };
    MoviePoolIndex& moviePoolIndex(const QList<ChannelPtr>& pool) const;
    void indexMovieUrls(MoviePoolIndex& index) const;
    const PooledMovie& pooledMovie(MoviePoolIndex& index, const ChannelPtr& item) const;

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
    QSet<QString> warmedUrls_;
    quint64 seriesVersion_ = 0;
    mutable QHash<QString, SimilarMemo<ChannelPtr>> movieMemo_;
    mutable QHash<QString, SimilarMemo<SeriesPtr>> showMemo_;
    mutable ShowPoolCache showCache_;
    // Profiles of movies with details, by movie key: a stored result is final.
    mutable QHash<QString, SimilarityProfile> movieDetailProfiles_;
    mutable MoviePoolIndex moviePool_;
    mutable quint64 similarComputations_ = 0;
};
