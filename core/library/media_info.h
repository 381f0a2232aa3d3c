#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

// Details of a movie or a series from its panel.
struct MediaInfo {
    std::optional<QString> seriesId;
    std::optional<QString> imageUrl;
    QString plot;
    QStringList genres;
    std::optional<double> rating; // 0 … 10
    std::optional<int> year;
    std::optional<QString> cast;  // names separated by commas
    QString director;
    std::optional<std::chrono::seconds> runtime;
    std::optional<QString> country;
};

enum class MediaInfoStatus { loading, ready, unavailable, unsupported };

struct MediaInfoResult {
    MediaInfoStatus status = MediaInfoStatus::unsupported;
    std::optional<MediaInfo> info; // when ready
};

// One episode's details inside a series' details.
struct EpisodeInfo {
    std::optional<QString> title;
    std::optional<QString> image; // web addresses only
    std::optional<double> rating; // above 0, at most 10
    std::optional<QString> plot;
};

// A series' details: its cast and its episodes, keyed both by stream id and by
// "s" + season + ":" + episode number.
struct SeriesDetail {
    std::optional<QString> cast;
    QHash<QString, EpisodeInfo> episodes;

    static QString episodeKey(qint64 season, qint64 number)
    {
        return QStringLiteral("s%1:%2").arg(season).arg(number);
    }
};
