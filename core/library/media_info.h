#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace simdjson::dom {
class element;
}

// Details of a movie or a series from its panel. An empty text counts as absent.
struct MediaInfo {
    std::optional<QString> seriesId; // set only by the series list
    std::optional<QString> image;    // always "http://" or "https://"
    QString plot;
    QStringList genres;           // the panel's order, duplicates kept
    std::optional<double> rating; // 0 … 10
    std::optional<int> year;      // 1900 … 2099
    std::optional<QString> cast;  // names separated by commas
    QString director;
    std::optional<std::chrono::seconds> runtime;
    std::optional<QString> country;

    bool isEmpty() const;
    bool operator==(const MediaInfo&) const = default;

    // The compact JSON object the series-list cache stores: "p", "g", "r", "y", "c", "d", "t",
    // "n", "i", "sid", each only when present.
    void appendJson(QString& out) const;
    QString toJson() const;
    // A member of the wrong type counts as absent, and so does an image that is not a web address.
    static MediaInfo fromJson(const simdjson::dom::element& object);
};

enum class MediaInfoStatus { loading, ready, unavailable, unsupported };

struct MediaInfoResult {
    MediaInfoStatus status = MediaInfoStatus::unsupported;
    std::optional<MediaInfo> info; // when ready
};

using MediaInfoPtr = std::shared_ptr<const MediaInfo>;

// A panel's series details by lookup key (seriesInfoKeys of the title), in the order filed. A
// record filed under two keys is held once.
class SeriesInfoMap {
public:
    using Entry = std::pair<QString, MediaInfoPtr>;

    // Files the record under the key unless the key is taken (the first writer wins).
    void file(const QString& key, MediaInfoPtr info);
    // The record under the key, or null.
    const MediaInfo* find(const QString& key) const;
    // The record under the first of the keys that has one, or null.
    const MediaInfo* findFirst(const QStringList& keys) const;

    const std::vector<Entry>& entries() const { return entries_; }
    qsizetype size() const { return qsizetype(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }
    // True when some record carries the panel's series id.
    bool hasSeriesIds() const;

private:
    std::vector<Entry> entries_;
    QHash<QString, qsizetype> index_; // Qt seeds its hashes per process
};

using SeriesInfoMapPtr = std::shared_ptr<const SeriesInfoMap>;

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
