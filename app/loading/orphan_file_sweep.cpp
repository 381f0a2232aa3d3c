#include "orphan_file_sweep.h"

#include <QDir>
#include <QFileInfo>

#include <functional>

#include "app/loading/xtream_categories_cache.h"
#include "core/snapshots/snapshot_files.h"
#include "core/util/console_log.h"
#include "core/util/off_thread.h"
#include "core/util/whole_file.h"

namespace {
bool isStoreTemporaryName(const QString& name)
{
    return name == QLatin1String("store.json.tmp") || name == QLatin1String("preferences.json.tmp") ||
           name == QLatin1String("secrets.bin.tmp");
}

bool isSnapshotFileName(const QString& name)
{
    return name.startsWith(QLatin1String("playlist_"));
}

bool isCategoriesFileName(const QString& name)
{
    return name.startsWith(QLatin1String("categories_"));
}

int sweepFolder(const QString& folder, const std::function<bool(const QString&)>& isTemporary,
                const std::function<bool(const QString&)>& isOwnFile, const QDateTime& staleBefore)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return 0;
    narrowToOwner(folder);
    QDir dir(folder);
    int removed = 0;
    const QFileInfoList entries = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& entry : entries) {
        const QString name = entry.fileName();
        if (isTemporary(name)) {
            if (entry.lastModified().toUTC() <= staleBefore && dir.remove(name)) ++removed;
        } else if (isOwnFile && isOwnFile(name)) {
            narrowToOwner(entry.filePath());
        }
    }
    return removed;
}
} // namespace

QCoro::Task<int> sweepOrphanFiles(SweptFolders folders, QDateTime now)
{
    const QDateTime staleBefore =
        now.toUTC().addSecs(-std::chrono::duration_cast<std::chrono::seconds>(orphanAge).count());
    QCoro::Task<int> sweeping = runOffThread([folders, staleBefore] {
        int removed =
            sweepFolder(folders.snapshots, snapshot_files::isTemporaryName, isSnapshotFileName, staleBefore);
        removed += sweepFolder(folders.categories, FileXtreamCategoriesCache::isTemporaryName,
                               isCategoriesFileName, staleBefore);
        for (const QString& folder : folders.stores)
            removed += sweepFolder(folder, isStoreTemporaryName, {}, staleBefore);
        return removed;
    });
    const int removed = co_await std::move(sweeping);
    if (removed > 0) consoleLine(QStringLiteral("Archivos temporales abandonados borrados: %1").arg(removed));
    co_return removed;
}
