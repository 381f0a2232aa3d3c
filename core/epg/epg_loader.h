#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QUrl>

#include "core/epg/epg_filter.h"
#include "core/epg/epg_guide.h"

// Downloads a playlist's guides, keeping what the filter selects, and gives their merge (first
// URL first). Fails with EpgLoadException when no URL gave a guide.
class EpgLoader {
public:
    virtual ~EpgLoader() = default;
    virtual QCoro::Task<EpgGuidePtr> load(QList<QUrl> uris, EpgFilter filter) = 0;
    // The same with the filter as a worker packs it from a large playlist, so no set of
    // hundreds of thousands of names is built on the UI thread; a loader that reads the packed
    // form overrides this.
    virtual QCoro::Task<EpgGuidePtr> loadPacked(QList<QUrl> uris, PackedEpgFilter filter)
    {
        return load(std::move(uris), EpgFilter::unpack(filter));
    }
};

// Stands in while the program has no guide download: every load finds an empty guide, which
// the controller shows as "no guide" rather than as a failure.
class NoEpgLoader final : public EpgLoader {
public:
    QCoro::Task<EpgGuidePtr> load(QList<QUrl>, EpgFilter) override { co_return EpgGuide::empty(); }
    QCoro::Task<EpgGuidePtr> loadPacked(QList<QUrl>, PackedEpgFilter) override
    {
        co_return EpgGuide::empty();
    }
};
