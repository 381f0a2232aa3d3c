/*
 * Builds a playlist's guide in up to three stages: the events read from its channel names, then a
 * cached snapshot, then a download, the last two merged with the names' events. start() runs
 * load() detached, and load() walks the stages as one coroutine. It takes a generation number at
 * its start and checks it after its waits, so a newer load() or a reset() makes it leave without
 * touching the members. Parsing and merging happen on workers; the members are written between
 * waits, and a published stage ends with changed().
 */
#include "app/guide/app_guide_loader.h"

#include <QPointer>

#include "app/guide/guide_inputs.h"
#include "core/epg/epg_cache.h"
#include "core/epg/epg_load_exception.h"
#include "core/epg/epg_loader.h"
#include "core/sources/m3u_url_source.h"
#include "core/util/console_log.h"
#include "core/util/error_text.h"
#include "core/util/off_thread.h"
#include "core/util/start_detached.h"

AppGuideLoader::AppGuideLoader(std::shared_ptr<EpgLoader> loader, std::shared_ptr<EpgCache> cache,
                               std::function<QDateTime()> clock, bool lite, QObject* parent)
    : QObject(parent), m_loader(std::move(loader)), m_cache(std::move(cache)), m_clock(std::move(clock)),
      m_lite(lite)
{
    if (!m_loader) m_loader = std::make_shared<NoEpgLoader>();
    if (!m_cache) m_cache = std::make_shared<NoEpgCache>();
}

AppGuideLoader::~AppGuideLoader() = default;

void AppGuideLoader::reset()
{
    // A suspended load() finds the number changed at its next check and stops; otherwise it would
    // fill the state emptied here again.
    ++m_generation;
    m_derived = false;
    m_refreshing = false;
    m_guide.reset();
    m_phase = EpgPhase::idle;
}

void AppGuideLoader::start(PlaylistSourcePtr source, PlaylistPtr playlist, bool force)
{
    // A QCoro task runs from its call to its first wait, so with a source and a playlist the
    // generation is already raised when start() returns.
    startDetached(load(std::move(source), std::move(playlist), force), QStringLiteral("No se pudo cargar la guía"));
}

QCoro::Task<std::optional<EpgSnapshot>> AppGuideLoader::readCachedGuide(std::shared_ptr<EpgCache> cache,
                                                                        QString sourceId, QStringList urlTexts,
                                                                        QDateTime now)
{
    std::optional<EpgSnapshot> snapshot;
    try {
        QCoro::Task<std::optional<EpgSnapshot>> reading = cache->read(sourceId);
        snapshot = co_await std::move(reading);
    } catch (...) {
        // A failed read counts as having no cache, and the caller goes on to download; the stored
        // entry is left alone.
        co_return std::nullopt;
    }
    if (!snapshot) co_return std::nullopt;
    if (snapshot->matches(urlTexts) && snapshot->isUsableAt(now)) co_return snapshot;
    // Saved for other links, or nothing left to show: it only takes room.
    startDetached(cache->remove(sourceId), QStringLiteral("No se pudo borrar la guía guardada"), cache);
    co_return std::nullopt;
}

QCoro::Task<void> AppGuideLoader::load(PlaylistSourcePtr source, PlaylistPtr playlist, bool force)
{
    if (!source || !playlist) co_return;
    // The loader may be destroyed during a wait. The pointer then turns null and current() answers
    // false before any member is read.
    const QPointer<AppGuideLoader> self(this);
    const quint64 e = ++m_generation;
    const auto current = [self, e] { return self && self->m_generation == e; };
    // One moment serves the whole load: the window, the age of the cache and the fetch time saved
    // with the download. The copies below keep the loader and cache alive in the coroutine even if
    // this object goes.
    const QDateTime now = m_clock ? m_clock() : QDateTime::currentDateTime();
    const bool lite = m_lite;
    const std::shared_ptr<EpgLoader> loader = m_loader;
    const std::shared_ptr<EpgCache> cache = m_cache;
    const GuideWindow window = guideWindowAt(now, lite);

    // The names are read on a worker over the immutable playlist and published at once.
    QCoro::Task<EpgGuidePtr> naming =
        runOffThread([playlist, window] { return guideFromChannelNames(*playlist, window); });
    const EpgGuidePtr names = co_await std::move(naming);
    if (!current()) co_return;
    const bool haveNames = names && !names->isEmpty();

    const QList<QUrl> uris = source->guideUris(*playlist);
    if (uris.isEmpty()) {
        // Without links the names' events are the whole guide. The refreshing flag is cleared here
        // too, because a load made stale returns without resetting it.
        m_guide = haveNames ? names : nullptr;
        m_derived = haveNames;
        m_refreshing = false;
        m_phase = haveNames ? EpgPhase::ready : EpgPhase::unavailable;
        emit changed();
        co_return;
    }
    QStringList urlTexts;
    for (const QUrl& uri : uris)
        urlTexts.append(uri.toString());

    // True once a guide is on screen that should stay during the download and survive its failure.
    bool keep = false;
    if (!force) {
        QCoro::Task<std::optional<EpgSnapshot>> reading = readCachedGuide(cache, source->id(), urlTexts, now);
        const std::optional<EpgSnapshot> cached = co_await std::move(reading);
        if (!current()) co_return;
        if (cached) {
            QCoro::Task<EpgGuidePtr> merging = mergeGuides(cached->guide(), haveNames ? names : nullptr);
            EpgGuidePtr shown = co_await std::move(merging);
            if (!current()) co_return;
            m_guide = std::move(shown);
            m_derived = false;
            m_phase = EpgPhase::ready;
            // A fetch time after now (the clock went back) counts as old.
            const auto age = cached->age(now);
            // The limit is six hours: a snapshot fetched five hours ago ends the load here, while
            // one of seven hours is shown and the download still runs.
            if (age >= std::chrono::milliseconds::zero() && age < std::chrono::seconds(guideFreshSeconds)) {
                m_refreshing = false;
                emit changed();
                co_return;
            }
            keep = true;
        }
    }
    // On a forced load, or without a usable snapshot, the guide of an earlier load stays on
    // screen; after reset() there is none.
    if (!keep) keep = m_guide && m_phase == EpgPhase::ready;
    // Without a guide to keep, the names' events show while the first download runs (it may
    // take minutes), and stay if it fails.
    const bool namesMeanwhile = !keep && haveNames;
    if (!keep) {
        m_guide = namesMeanwhile ? names : nullptr;
        m_derived = namesMeanwhile;
        m_phase = namesMeanwhile ? EpgPhase::ready : EpgPhase::loading;
    }
    // The flag means that something is shown while the download runs. With nothing to show, the
    // loading phase says so and the flag stays false.
    m_refreshing = keep || namesMeanwhile;
    emit changed();

    QCoro::Task<PackedEpgFilter> filtering =
        runOffThread([playlist, window, lite] { return guideDownloadFilter(*playlist, window, lite); });
    PackedEpgFilter filter = co_await std::move(filtering);
    if (!current()) co_return;

    // Any failure ends as the loader's own do: the phase never stays `loading`.
    EpgGuidePtr downloaded;
    bool failed = false;
    try {
        QCoro::Task<EpgGuidePtr> loading = loader->loadPacked(uris, std::move(filter));
        downloaded = co_await std::move(loading);
        // The code below calls methods on the result, so a null one is replaced by an empty guide.
        if (!downloaded) downloaded = EpgGuide::empty();
    } catch (const EpgLoadException&) {
        failed = true;
    } catch (...) {
        consoleLine(QStringLiteral("No se pudo cargar la guía: ") + failureText(std::current_exception()));
        failed = true;
    }
    if (!current()) co_return;

    if (!failed) {
        QCoro::Task<EpgGuidePtr> merging = mergeGuides(downloaded, haveNames ? names : nullptr);
        EpgGuidePtr shown = co_await std::move(merging);
        if (!current()) co_return;
        // An answer without programmes replaces a kept guide as well. With names the phase stays
        // ready and the guide counts as derived; without them it becomes unavailable.
        const bool empty = !shown || shown->isEmpty();
        m_guide = empty ? nullptr : shown;
        m_derived = downloaded->isEmpty() && haveNames;
        m_phase = empty ? EpgPhase::unavailable : EpgPhase::ready;
        // An empty answer is not written, so it does not overwrite a snapshot saved before.
        if (!downloaded->isEmpty()) {
            // The names' events are never cached: they are read again from the playlist.
            startDetached(cache->write(source->id(), EpgSnapshot(downloaded, now.toUTC(), urlTexts)),
                          QStringLiteral("No se pudo guardar la guía"), cache);
        }
    } else if (!keep && !namesMeanwhile) {
        // Reached only when the download failed with nothing on screen. A failure with a guide
        // showing leaves guide and phase as they are and only ends the refreshing.
        const auto link = std::dynamic_pointer_cast<const M3uUrlSource>(source);
        m_phase = link && link->usesPanelGuide(*playlist) ? EpgPhase::unavailable : EpgPhase::error;
    }
    m_refreshing = false;
    emit changed();
}

QCoro::Task<EpgGuidePtr> AppGuideLoader::mergeGuides(EpgGuidePtr first, EpgGuidePtr second)
{
    // With one side null the other is returned as it is, without a trip to a worker; two nulls
    // give null.
    if (!second) co_return first;
    if (!first) co_return second;
    QCoro::Task<EpgGuidePtr> merging = runOffThread([first, second] { return first->merge(*second); });
    co_return co_await std::move(merging);
}
