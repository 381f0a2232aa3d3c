/*
 * Keeps one compressed guide snapshot per source as a file in a directory, with the file work done
 * on worker threads. write and remove go through a queue kept for the source, while read goes
 * straight to a worker. Failures are swallowed: a read then gives nothing, and a write or removal
 * ends without telling its caller.
 */
#include "app/loading/file_epg_cache.h"

#include "core/epg/epg_snapshot_codec.h"
#include "core/snapshots/snapshot_files.h"
#include "core/util/off_thread.h"
#include "core/util/whole_file.h"
#include "core/util/temporary_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

FileEpgCache::FileEpgCache(QString directory) : m_directory(std::move(directory)) {}

QString FileEpgCache::fileNameFor(const QString& sourceId)
{
    QString safe = sourceId;
    // Each UTF-16 unit outside the kept set becomes one underscore, so no slash or dot of the id
    // reaches the name: "my list/1" gives "epg_my_list_1.json.gz".
    for (QChar& c : safe) {
        const char16_t u = c.unicode();
        const bool keep = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') ||
                          u == '_' || u == '-';
        if (!keep) c = QLatin1Char('_');
    }
    return QStringLiteral("epg_") + safe + QStringLiteral(".json.gz");
}

QString FileEpgCache::pathFor(const QString& sourceId) const
{
    return QDir(m_directory).filePath(fileNameFor(sourceId));
}

std::shared_ptr<SerialTaskQueue> FileEpgCache::queueFor(const QString& sourceId)
{
    // A reference, so that a queue made on first use is stored in m_queues and later calls for the
    // source share it.
    std::shared_ptr<SerialTaskQueue>& queue = m_queues[sourceId];
    if (!queue) queue = std::make_shared<SerialTaskQueue>();
    return queue;
}

QCoro::Task<std::optional<EpgSnapshot>> FileEpgCache::read(QString sourceId)
{
    const QString path = pathFor(sourceId);
    try {
        // The worker looks: the calling thread is the UI thread at start-up.
        auto decoding = runOffThread([path]() -> std::optional<EpgSnapshot> {
            if (!QFileInfo::exists(path)) return std::nullopt;
            // Inflated and read in pieces: the file's text is never held whole.
            std::optional<EpgSnapshot> snapshot = epg_snapshot_codec::readFile(path);
            // A file that cannot be read is of no use to anyone.
            if (!snapshot) QFile::remove(path);
            return snapshot;
        });
        co_return co_await std::move(decoding);
    } catch (...) {
        co_return std::nullopt;
    }
}

QCoro::Task<void> FileEpgCache::write(QString sourceId, EpgSnapshot snapshot)
{
    const QString directory = m_directory;
    const QString path = pathFor(sourceId);
    const std::shared_ptr<SerialTaskQueue> queue = queueFor(sourceId);
    try {
        auto queued = queue->run([directory, path, snapshot]() -> QCoro::Task<void> {
            // The worker gets its own copies before the await, so nothing after it depends on this
            // lambda's captures or on the cache object.
            auto writing = runOffThread([directory, path, snapshot] {
                if (!tryMakePrivateFolder(directory)) return;
                // A name of its own, so writers never share a temporary file.
                const QString temporary = temporaryPathFor(path);
                // A failed write skips the replacement, so the previous file stays in place;
                // either failure removes the temporary file.
                if (!epg_snapshot_codec::writeFile(snapshot, temporary) ||
                    !snapshot_files::replaceFile(temporary, path)) {
                    QFile::remove(temporary);
                    return;
                }
                syncFolder(directory);
            });
            co_await std::move(writing);
        });
        co_await std::move(queued);
    } catch (...) {
    }
}

QCoro::Task<void> FileEpgCache::remove(QString sourceId)
{
    const QString path = pathFor(sourceId);
    // The same queue as write uses for this source, so the two do not reach the file by separate
    // routes.
    const std::shared_ptr<SerialTaskQueue> queue = queueFor(sourceId);
    try {
        auto queued = queue->run([path]() -> QCoro::Task<void> {
            auto removing = runOffThread([path] {
                if (QFileInfo::exists(path)) QFile::remove(path);
            });
            co_await std::move(removing);
        });
        co_await std::move(queued);
    } catch (...) {
    }
}
