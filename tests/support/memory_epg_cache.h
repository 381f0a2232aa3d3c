/*
 * Stands in for the guide cache with a public hash keyed by source id, which a test can fill or
 * inspect directly. Each operation raises its counter before touching the hash, and none of them
 * awaits anything.
 */
#pragma once

#include <QHash>

#include "core/epg/epg_cache.h"

// A guide cache in memory, counting what it was asked.
class MemoryEpgCache final : public EpgCache {
public:
    QHash<QString, EpgSnapshot> snapshots;
    int reads = 0;
    int writes = 0;
    int removals = 0;

    QCoro::Task<std::optional<EpgSnapshot>> read(QString sourceId) override
    {
        ++reads;
        const auto found = snapshots.constFind(sourceId);
        // A miss still counts as a read.
        if (found == snapshots.constEnd()) co_return std::nullopt;
        co_return *found;
    }
    QCoro::Task<void> write(QString sourceId, EpgSnapshot snapshot) override
    {
        ++writes;
        snapshots.insert(sourceId, std::move(snapshot));
        co_return;
    }
    QCoro::Task<void> remove(QString sourceId) override
    {
        ++removals;
        snapshots.remove(sourceId);
        co_return;
    }
};
