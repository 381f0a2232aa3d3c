#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/models/playlist.h"
#include "core/models/playlist_binary_reader.h"

// A playlist read from its snapshot file, with the file's last-modified time.
struct PlaylistSnapshot {
    PlaylistPtr playlist;
    QDateTime savedAt;
};

// Where the snapshot of each source lives. Reads never raise: any failure gives nothing and
// the caller downloads again.
class PlaylistSnapshotCache {
public:
    virtual ~PlaylistSnapshotCache() = default;
    // The snapshot path of a cache key, or nothing when snapshots are not kept.
    virtual std::optional<QString> pathFor(const QString& cacheKey) const = 0;
    virtual QCoro::Task<std::optional<PlaylistSnapshot>> read(QString cacheKey) const = 0;
    // What follows a read on the worker that read the list, before the caller resumes.
    using WhenRead = std::function<void(const PlaylistPtr&)>;
    // read, with `whenRead` called on the reading worker once a file was read: with the list,
    // or null when the file could not be read. Work on the list goes on there without waiting
    // for a turn of the caller's thread. `decoded`, when given, is told of the live channels as
    // they are decoded, before `whenRead` (a null list then says to drop what it was told). A
    // cache that reads on no worker of its own reads as `read` does and calls neither.
    virtual QCoro::Task<std::optional<PlaylistSnapshot>> readThen(QString cacheKey, WhenRead whenRead,
                                                                  LiveChannelsDecoded decoded = {}) const
    {
        Q_UNUSED(whenRead);
        Q_UNUSED(decoded);
        return read(std::move(cacheKey));
    }
    // Deletes every snapshot file of the source; failures are ignored.
    virtual QCoro::Task<void> remove(QString sourceId) const = 0;
};

class FilePlaylistSnapshotCache final : public PlaylistSnapshotCache {
public:
    explicit FilePlaylistSnapshotCache(QString folder) : m_folder(std::move(folder)) {}
    std::optional<QString> pathFor(const QString& cacheKey) const override;
    QCoro::Task<std::optional<PlaylistSnapshot>> read(QString cacheKey) const override;
    QCoro::Task<std::optional<PlaylistSnapshot>> readThen(QString cacheKey, WhenRead whenRead,
                                                          LiveChannelsDecoded decoded = {}) const override;
    QCoro::Task<void> remove(QString sourceId) const override;
    const QString& folder() const { return m_folder; }

private:
    QString m_folder;
};

// Stores nothing: used when the cache folder cannot be prepared.
class NoPlaylistSnapshotCache final : public PlaylistSnapshotCache {
public:
    std::optional<QString> pathFor(const QString&) const override { return std::nullopt; }
    QCoro::Task<std::optional<PlaylistSnapshot>> read(QString) const override;
    QCoro::Task<void> remove(QString) const override;
};

// The file cache in `folder` (created when missing), or the cache that stores nothing when the
// folder cannot be made.
std::shared_ptr<PlaylistSnapshotCache> createPlaylistSnapshotCache(const QString& folder);

// Reads one snapshot file on a worker; writes the console line with its size and time.
QCoro::Task<PlaylistPtr> readPlaylistSnapshot(QString path);
