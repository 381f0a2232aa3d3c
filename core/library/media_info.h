#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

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
    // "n", "i", "sid", each only when present. Its reader is mediaInfoFromJson
    // (media_info_json.h).
    QString toJson() const;
};

enum class MediaInfoStatus { loading, ready, unavailable, unsupported };

struct MediaInfoResult {
    MediaInfoStatus status = MediaInfoStatus::unsupported;
    std::optional<MediaInfo> info; // when ready
};

// A panel's series details by lookup key (seriesInfoKeys of the title), in the order filed.
// A panel may list tens of thousands of series: records are held packed (UTF-8 texts with their
// lengths, in large blocks) and a lookup unpacks the one it finds, so the map stays smaller than
// the reply it was read from. A record filed under two keys is held once.
class SeriesInfoMap {
public:
    SeriesInfoMap();
    ~SeriesInfoMap();
    SeriesInfoMap(SeriesInfoMap&&) noexcept;
    SeriesInfoMap& operator=(SeriesInfoMap&&) noexcept;
    SeriesInfoMap(const SeriesInfoMap&) = delete;
    SeriesInfoMap& operator=(const SeriesInfoMap&) = delete;

    // Packs a record and gives its number.
    qsizetype add(const MediaInfo& info);
    // Files the record under the key unless the key is taken (the first writer wins).
    void file(QStringView key, qsizetype record);
    void file(QStringView key, const MediaInfo& info) { file(key, add(info)); }

    // The record under the key.
    std::optional<MediaInfo> find(QStringView key) const;
    // The record under the first of the keys that has one.
    std::optional<MediaInfo> findFirst(const QStringList& keys) const;
    // The number of the record under the key, or -1.
    qsizetype recordOf(QStringView key) const;

    // Keys filed.
    qsizetype size() const { return qsizetype(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }
    qsizetype recordCount() const { return qsizetype(records_.size()); }
    // True when some record carries the panel's series id.
    bool hasSeriesIds() const { return hasSeriesIds_; }

    // The entries in the order filed: their keys and record numbers.
    QString keyAt(qsizetype entry) const;
    qsizetype recordAt(qsizetype entry) const { return qsizetype(entries_[size_t(entry)].record); }
    MediaInfo record(qsizetype record) const;

    // Appends the entry as a member of a JSON object, its key then the record's compact JSON
    // (MediaInfo::toJson), in UTF-8.
    void appendEntryJson(std::string& out, qsizetype entry) const;

    // The bytes the map holds, its spare room included.
    qint64 heldBytes() const;

private:
    struct Entry {
        quint32 keyOffset;
        quint32 keySize;
        quint32 record;
    };
    struct RecordAt {
        quint32 block;
        quint32 offset;
    };

    const char* recordBytes(qsizetype record) const;
    std::string_view keyOf(const Entry& entry) const;
    qsizetype entryOf(std::string_view key) const;
    void growIndex();

    std::vector<std::unique_ptr<char[]>> blocks_;
    std::vector<size_t> blockSizes_;
    size_t blockUsed_ = 0;
    std::vector<RecordAt> records_;
    std::string keys_;
    std::vector<Entry> entries_;
    std::vector<quint32> index_; // entry number + 1 by a seeded hash of the key, 0 when free
    std::string scratch_;
    bool hasSeriesIds_ = false;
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
