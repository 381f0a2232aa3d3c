#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

#include "app/loading/playlist_phase.h"
#include "core/epg/epg_guide.h"
#include "core/epg/epg_snapshot.h"
#include "core/models/playlist.h"
#include "core/sources/playlist_source.h"

class EpgCache;
class EpgLoader;

// The selected playlist's guide: the events read from its channel names, the cached download
// and a fresh one, merged on workers. Lives on the UI thread; every change of its state ends with
// `changed()`. A newer load or a reset makes a running load's results stale: they are dropped.
class AppGuideLoader : public QObject {
    Q_OBJECT

public:
    static constexpr qint64 guideFreshSeconds = 21'600;

    AppGuideLoader(std::shared_ptr<EpgLoader> loader, std::shared_ptr<EpgCache> cache,
                   std::function<QDateTime()> clock, bool lite, QObject* parent = nullptr);
    ~AppGuideLoader() override;

    const EpgGuidePtr& guide() const { return m_guide; }
    EpgPhase phase() const { return m_phase; }
    bool derived() const { return m_derived; }
    bool refreshing() const { return m_refreshing; }
    quint64 generation() const { return m_generation; }

    // Forgets the guide and drops the running load's results; announces nothing.
    void reset();
    void start(PlaylistSourcePtr source, PlaylistPtr playlist, bool force = false);
    QCoro::Task<void> load(PlaylistSourcePtr source, PlaylistPtr playlist, bool force);

    // The cached guide of the source when it was saved for these links and still has a
    // programme to come; any other one is deleted.
    static QCoro::Task<std::optional<EpgSnapshot>>
    readCachedGuide(std::shared_ptr<EpgCache> cache, QString sourceId, QStringList urlTexts, QDateTime now);
    // `first` merged with `second` on a worker (either may be null).
    static QCoro::Task<EpgGuidePtr> mergeGuides(EpgGuidePtr first, EpgGuidePtr second);

signals:
    void changed();

private:
    std::shared_ptr<EpgLoader> m_loader;
    std::shared_ptr<EpgCache> m_cache;
    std::function<QDateTime()> m_clock;
    bool m_lite;

    EpgGuidePtr m_guide;
    EpgPhase m_phase = EpgPhase::idle;
    quint64 m_generation = 0;
    bool m_derived = false;
    bool m_refreshing = false;
};
