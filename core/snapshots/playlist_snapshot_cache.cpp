#include "playlist_snapshot_cache.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>
#include <QCoro/QCoroFuture>

#include "core/models/playlist_binary_reader.h"
#include "core/snapshots/legacy_playlist_snapshot.h"
#include "core/snapshots/snapshot_files.h"
#include "core/util/console_log.h"
#include "core/util/whole_file.h"

std::optional<QString> FilePlaylistSnapshotCache::pathFor(const QString& cacheKey) const
{
    return QDir(m_folder).filePath(snapshot_files::fileNameForKey(cacheKey));
}

namespace {

// Reads one snapshot file on the calling thread, with the console line of its size and time.
PlaylistPtr readPlaylistSnapshotNow(const QString& path, const LiveChannelsDecoded& decoded = {})
{
    QElapsedTimer stopwatch;
    stopwatch.start();
    QFile file(path);
    PlaylistPtr playlist = file.open(QIODevice::ReadOnly) ? readPlaylistBinarySync(file, decoded) : nullptr;
    consoleLine(QStringLiteral("Copia de la lista leída: %1 entradas en %2 ms")
                    .arg(playlist ? QString::number(playlist->channels().size()) : QStringLiteral("null"))
                    .arg(stopwatch.elapsed()));
    return playlist;
}

} // namespace

QCoro::Task<std::optional<PlaylistSnapshot>> FilePlaylistSnapshotCache::read(QString cacheKey) const
{
    return readThen(std::move(cacheKey), {});
}

QCoro::Task<std::optional<PlaylistSnapshot>> FilePlaylistSnapshotCache::readThen(QString cacheKey,
                                                                                 WhenRead whenRead,
                                                                                 LiveChannelsDecoded decoded) const
{
    const QString path = *pathFor(cacheKey);
    // A missing copy answers at once (no thread hop): a load goes on to its download in the
    // same turn.
    if (!QFileInfo::exists(path)) {
        if (!QFileInfo::exists(snapshot_files::legacyPathOf(path))) co_return std::nullopt;
        // Tasks are named before they are awaited: GCC 12 destroys temporaries of a co_await
        // expression twice.
        QCoro::Task<bool> converting = convertLegacySnapshot(path);
        if (!co_await converting) co_return std::nullopt;
    }
    // The date and the entries in one go on a worker: the calling thread is the UI thread at
    // start-up, busy loading the window meanwhile, and a turn of it between the two would hold
    // the read back until the window is loaded.
    QFuture<PlaylistSnapshot> reading =
        QtConcurrent::run([path, whenRead = std::move(whenRead), decoded = std::move(decoded)] {
            PlaylistSnapshot read;
            read.savedAt = QFileInfo(path).lastModified();
            read.playlist = readPlaylistSnapshotNow(path, decoded);
            if (whenRead) whenRead(read.playlist);
            return read;
        });
    PlaylistSnapshot read = co_await reading;
    if (!read.playlist) co_return std::nullopt;
    co_return read;
}

QCoro::Task<void> FilePlaylistSnapshotCache::remove(QString sourceId) const
{
    const QString folder = m_folder;
    // A named future: GCC 12 destroys temporaries of a co_await expression twice.
    QFuture<void> removed = QtConcurrent::run([folder, sourceId] {
        QDir dir(folder);
        if (!dir.exists()) return;
        const QStringList names = dir.entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : names)
            if (snapshot_files::belongsToSource(name, sourceId)) dir.remove(name);
    });
    co_await removed;
}

QCoro::Task<std::optional<PlaylistSnapshot>> NoPlaylistSnapshotCache::read(QString) const
{
    co_return std::nullopt;
}

QCoro::Task<void> NoPlaylistSnapshotCache::remove(QString) const
{
    co_return;
}

std::shared_ptr<PlaylistSnapshotCache> createPlaylistSnapshotCache(const QString& folder)
{
    if (folder.isEmpty() || !tryMakePrivateFolder(folder)) return std::make_shared<NoPlaylistSnapshotCache>();
    return std::make_shared<FilePlaylistSnapshotCache>(folder);
}

QCoro::Task<PlaylistPtr> readPlaylistSnapshot(QString path)
{
    // The future is made outside the co_await expression: GCC 12 destroys temporaries captured
    // there twice.
    QFuture<PlaylistPtr> reading = QtConcurrent::run([path] { return readPlaylistSnapshotNow(path); });
    co_return co_await reading;
}
