#pragma once

#include "core/epg/epg_cache.h"
#include "core/util/serial_task_queue.h"

#include <QString>

#include <map>
#include <memory>

// One gzip-compressed guide snapshot per playlist source, "epg_<id>.json.gz" in a folder of its
// own. Encoding and decoding run on worker threads; the UI thread only awaits. Writes and
// removals of one source run one after another, so a removal is never undone by a write that
// was still encoding. No operation fails: a file that cannot be read gives nothing and is
// deleted, a failed write or removal is dropped.
class FileEpgCache final : public EpgCache {
public:
    explicit FileEpgCache(QString directory);

    // "epg_" + the id with every character outside A-Z, a-z, 0-9, "_" and "-" made "_" + ".json.gz".
    static QString fileNameFor(const QString& sourceId);
    QString pathFor(const QString& sourceId) const;

    QCoro::Task<std::optional<EpgSnapshot>> read(QString sourceId) override;
    QCoro::Task<void> write(QString sourceId, EpgSnapshot snapshot) override;
    QCoro::Task<void> remove(QString sourceId) override;

private:
    std::shared_ptr<SerialTaskQueue> queueFor(const QString& sourceId);

    QString m_directory;
    std::map<QString, std::shared_ptr<SerialTaskQueue>> m_queues;
};
