#pragma once

#include <QString>

// Movie and series details kept on disk: series details as "series_" + the safe panel host
// key + ".json.gz" in the "media" cache folder, valid for three days. The media-info issue
// gives them their reads and writes.
class MediaInfoCache {
public:
    virtual ~MediaInfoCache() = default;
};

class FileMediaInfoCache final : public MediaInfoCache {
public:
    explicit FileMediaInfoCache(QString directory) : directory_(std::move(directory)) {}
    const QString& directory() const { return directory_; }

private:
    QString directory_;
};

// Used when the cache folder cannot be prepared: keeps nothing.
class NoMediaInfoCache final : public MediaInfoCache {};
