#pragma once

#include <QCoro/QCoroSignal>
#include <QCoreApplication>
#include <QHash>
#include <QStringList>

#include <memory>
#include <stdexcept>

#include "app/media_info/person_photos.h"
#include "app/media_info/series_detail_loader.h"
#include "app/screens/home/detail/detail_page_model.h"
#include "app/screens/home/gallery/gallery_item.h"
#include "core/library/watch_progress.h"
#include "core/models/series.h"
#include "tests/app/screens/home/home_fixture.h"

// Fakes of the detail page's series-detail loader and photo lookup that answer at once, late,
// with a failure or never, and the titles the detail page tests show.

// Opens when a test says so: what a late answer waits on.
class DetailTestGate : public QObject {
    Q_OBJECT
signals:
    void opened();
};

// How a fake answers.
enum class DetailAnswer { now, late, fail, never };

class DetailTestSeriesLoader : public SeriesDetailLoader {
public:
    QCoro::Task<std::optional<SeriesDetail>> load(XtreamApi panel, QString seriesId) override
    {
        asked.append(panel.hostKey() + QLatin1Char('|') + seriesId);
        const DetailAnswer how = answer;
        if (how == DetailAnswer::late || how == DetailAnswer::never) co_await qCoro(&gate, &DetailTestGate::opened);
        if (how == DetailAnswer::never) co_return std::nullopt;
        if (how == DetailAnswer::fail) throw std::runtime_error("sin respuesta del panel");
        // Named first: GCC 12 destroys a converted temporary of co_return twice.
        std::optional<SeriesDetail> answered = detail;
        co_return answered;
    }

    DetailAnswer answer = DetailAnswer::now;
    SeriesDetail detail;
    QStringList asked;
    DetailTestGate gate;
};

class DetailTestPhotos : public PersonPhotos {
public:
    QCoro::Task<std::optional<QString>> photoOf(QString name) override
    {
        asked.append(name);
        const DetailAnswer how = answers.value(name, DetailAnswer::now);
        if (how == DetailAnswer::late || how == DetailAnswer::never) co_await qCoro(&gate, &DetailTestGate::opened);
        if (how == DetailAnswer::never) co_return std::nullopt;
        if (how == DetailAnswer::fail) throw std::runtime_error("sin foto");
        if (!addresses.contains(name)) co_return std::nullopt;
        // Named first: GCC 12 destroys a converted temporary of co_return twice.
        std::optional<QString> found = addresses.value(name);
        co_return found;
    }

    QHash<QString, DetailAnswer> answers;
    QHash<QString, QString> addresses;
    QStringList asked;
    DetailTestGate gate;
};

// The fakes a detail page reads, and the watch progress it shows by entry URL.
struct DetailTestSources {
    FakeMediaInfo media;
    DetailTestSeriesLoader loader;
    DetailTestPhotos photos;
    QHash<QString, WatchProgress> progress;

    // Inputs over these fakes; a test adds the callbacks it watches.
    DetailPageInputs inputs(GalleryItemPtr item)
    {
        DetailPageInputs in;
        in.item = std::move(item);
        in.mediaInfo = &media;
        in.seriesDetails = &loader;
        in.photos = &photos;
        in.progressOf = [this](const Channel& entry) -> std::optional<WatchProgress> {
            if (!progress.contains(entry.url())) return std::nullopt;
            return progress.value(entry.url());
        };
        return in;
    }
};

inline const QString detailPanel = QStringLiteral("http://panel.test:8080");

inline ChannelPtr detailEpisodeEntry(int id, const QString& name)
{
    return homeTestEntry(detailPanel + QStringLiteral("/series/user/pass/%1.mkv").arg(id), name);
}

// A series of the given (season, number) pairs; a missing value is written -1.
inline GalleryItemPtr detailSeriesItem(const QString& title, const QList<std::pair<int, int>>& episodes,
                                       int firstId = 100)
{
    auto series = std::make_shared<Series>();
    series->title = title;
    int id = firstId;
    for (const auto& [season, number] : episodes) {
        Episode episode;
        episode.channel = detailEpisodeEntry(id++, QStringLiteral("%1 S%2E%3").arg(title).arg(season).arg(number));
        if (season >= 0) episode.season = season;
        if (number >= 0) episode.episode = number;
        series->episodes.append(episode);
    }
    auto item = std::make_shared<GalleryItem>();
    item->title = title;
    item->isVod = true;
    item->series = series;
    item->episodeCount = int(episodes.size());
    return item;
}

inline GalleryItemPtr detailMovieItem(const QString& title, int id = 10)
{
    auto item = std::make_shared<GalleryItem>();
    item->title = title;
    item->isVod = true;
    item->rating = 6.0;
    item->channel = homeTestEntry(detailPanel + QStringLiteral("/movie/user/pass/%1.mkv").arg(id), title);
    return item;
}

inline WatchProgress detailProgress(std::chrono::seconds position, bool completed = false)
{
    WatchProgress progress;
    progress.position = position;
    progress.duration = std::chrono::seconds(3600);
    progress.completed = completed;
    return progress;
}

inline void detailTurn()
{
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

