#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>

#include "core/epg/epg_snapshot.h"

// The last downloaded guide of each playlist source. A read may fail (the caller takes a
// failure as nothing); writes and removals complete when done.
class EpgCache {
public:
    virtual ~EpgCache() = default;

    virtual QCoro::Task<std::optional<EpgSnapshot>> read(QString sourceId) = 0;
    virtual QCoro::Task<void> write(QString sourceId, EpgSnapshot snapshot) = 0;
    virtual QCoro::Task<void> remove(QString sourceId) = 0;
};

// Keeps nothing: every load downloads the guide again.
class NoEpgCache final : public EpgCache {
public:
    QCoro::Task<std::optional<EpgSnapshot>> read(QString) override { co_return std::nullopt; }
    QCoro::Task<void> write(QString, EpgSnapshot) override { co_return; }
    QCoro::Task<void> remove(QString) override { co_return; }
};
