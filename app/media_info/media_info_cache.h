#pragma once

#include "core/library/media_info.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <chrono>
#include <optional>

// Each panel's series list kept on disk, so a restart does not download it again. Neither
// operation ever fails: a file that cannot be read is no file, one that cannot be written is
// skipped.
class MediaInfoCache {
public:
    virtual ~MediaInfoCache() = default;

    // The map stored for the panel's host key when it is younger than `maxAge` at `now` (a time
    // after `now` counts as fresh).
    virtual QCoro::Task<SeriesInfoMapPtr> readSeries(QString hostKey, std::chrono::seconds maxAge,
                                                     QDateTime now) const = 0;
    virtual QCoro::Task<void> writeSeries(QString hostKey, SeriesInfoMapPtr series, QDateTime now) const = 0;
};

// One gzip-compressed JSON file per panel, "series_<safe host key>.json.gz", holding
// {"t":"<write time, ISO-8601 UTC>","i":{"<lookup key>":<compact details>,…}}. Files are 0600 in
// a 0700 folder: the records hold the panel's addresses. A worker writes the file while it
// compresses the text it makes, and reads it while it inflates it, in pieces.
class FileMediaInfoCache final : public MediaInfoCache {
public:
    explicit FileMediaInfoCache(QString directory);

    const QString& directory() const { return directory_; }
    QString pathFor(const QString& hostKey) const;

    QCoro::Task<SeriesInfoMapPtr> readSeries(QString hostKey, std::chrono::seconds maxAge,
                                             QDateTime now) const override;
    QCoro::Task<void> writeSeries(QString hostKey, SeriesInfoMapPtr series, QDateTime now) const override;

    struct Stored {
        SeriesInfoMapPtr series;
        QDateTime time;
    };
    // The contents of a cache file. Nothing for a damaged file, one that inflates past its bounds,
    // or any other shape.
    static std::optional<Stored> decode(const QByteArray& fileBytes);

private:
    QString directory_;
};

// Used when the cache folder cannot be prepared: keeps nothing.
class NoMediaInfoCache final : public MediaInfoCache {
public:
    QCoro::Task<SeriesInfoMapPtr> readSeries(QString hostKey, std::chrono::seconds maxAge,
                                             QDateTime now) const override;
    QCoro::Task<void> writeSeries(QString hostKey, SeriesInfoMapPtr series, QDateTime now) const override;
};
