/*
 * Clears out stale temporary files and tightens access to the folders it visits. sweepOrphanFiles
 * fixes one cutoff time, then a single worker job runs sweepFolder over the trees and the flat
 * folders and adds up the deletions. The console line is written after the job has ended, and only
 * if something was deleted.
 */
#include "orphan_file_sweep.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "core/util/console_log.h"
#include "core/util/off_thread.h"
#include "core/util/temporary_files.h"
#include "core/util/whole_file.h"

namespace {
bool isNarrowedCacheFileName(const QString& name)
{
    return name.startsWith(QLatin1String("playlist_")) || name.startsWith(QLatin1String("categories_"));
}

int sweepFolder(const QString& folder, bool withSubfolders, const QDateTime& staleBefore)
{
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) return 0;
    narrowToOwner(folder);
    int removed = 0;
    // Links are left out, so nothing they point to is deleted or narrowed. Folders are listed
    // because those inside a tree are narrowed too.
    QDirIterator entries(folder, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoSymLinks | QDir::NoDotAndDotDot,
                         withSubfolders ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (entries.hasNext()) {
        entries.next();
        const QFileInfo entry = entries.fileInfo();
        if (entry.isDir()) {
            if (withSubfolders) narrowToOwner(entry.filePath());
            continue;
        }
        const QString name = entry.fileName();
        // Tested first, so a temporary file is never narrowed, even with a cache file's prefix.
        if (isTemporaryFileName(name)) {
            // With `now` at 12:00, a file from 11:00 goes and one from 11:01 stays.
            if (entry.lastModified().toUTC() <= staleBefore && QFile::remove(entry.filePath())) ++removed;
        } else if (withSubfolders && isNarrowedCacheFileName(name)) {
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
        int removed = 0;
        for (const QString& tree : folders.trees)
            removed += sweepFolder(tree, true, staleBefore);
        for (const QString& folder : folders.folders)
            removed += sweepFolder(folder, false, staleBefore);
        return removed;
    });
    const int removed = co_await std::move(sweeping);
    if (removed > 0) consoleLine(QStringLiteral("Archivos temporales abandonados borrados: %1").arg(removed));
    co_return removed;
}
