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
};

// Stands in while the program has no guide download: every load finds an empty guide, which
// the controller shows as "no guide" rather than as a failure.
class NoEpgLoader final : public EpgLoader {
public:
    QCoro::Task<EpgGuidePtr> load(QList<QUrl>, EpgFilter) override { co_return EpgGuide::empty(); }
};
