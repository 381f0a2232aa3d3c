#include "playlist_snapshot_cache.h"

#include <QDir>
#include <QElapsedTimer>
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

QCoro::Task<std::optional<PlaylistSnapshot>> FilePlaylistSnapshotCache::read(QString cacheKey) const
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
    // The rest of the read runs on workers: the calling thread is the UI thread at start-up.
    QFuture<QDateTime> dating = QtConcurrent::run([path] { return QFileInfo(path).lastModified(); });
    const QDateTime savedAt = co_await dating;
    QCoro::Task<PlaylistPtr> reading = readPlaylistSnapshot(path);
    PlaylistPtr playlist = co_await reading;
    if (!playlist) co_return std::nullopt;
    co_return PlaylistSnapshot{std::move(playlist), savedAt};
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
    QElapsedTimer stopwatch;
    stopwatch.start();
    QCoro::Task<PlaylistPtr> reading = readPlaylistBinary(path);
    PlaylistPtr playlist = co_await reading;
    consoleLine(QStringLiteral("Copia de la lista leída: %1 entradas en %2 ms")
                    .arg(playlist ? QString::number(playlist->channels().size()) : QStringLiteral("null"))
                    .arg(stopwatch.elapsed()));
    co_return playlist;
}
