/*
 * Fetches a panel's categories, regroups the loaded playlist by them and hands both to the apply
 * callback. start() detaches refresh(), which either has the loader fetch, store and rewrite the
 * snapshot in one job, or fetches alone and goes on through recategorizeInBackground(). After each
 * of these waits refresh() checks that the object still exists and that its generation is current,
 * so a late result is dropped. cached() is a separate path that reads saved categories without a
 * fetch. A failed fetch or regrouping ends in a console line and never reaches the callback.
 */
#include "app/app/panel_categories_refresher.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QPointer>

#include <stdexcept>

#include "app/loading/xtream_categories_cache.h"
#include "app/loading/xtream_categories_loader.h"
#include "core/lists/recategorize.h"
#include "core/snapshots/playlist_snapshot_cache.h"
#include "core/snapshots/playlist_snapshot_stream.h"
#include "core/snapshots/recategorize_snapshot.h"
#include "core/util/console_log.h"
#include "core/util/error_text.h"
#include "core/util/off_thread.h"
#include "core/util/start_detached.h"

namespace {

const QString panelCategoriesCannotReadCopy = QStringLiteral("no se pudo leer la copia de la lista");

} // namespace

PanelCategoriesRefresher::PanelCategoriesRefresher(std::shared_ptr<XtreamCategoriesLoader> loader,
                                                   std::shared_ptr<XtreamCategoriesCache> cache,
                                                   std::function<QDateTime()> clock, IsCurrent isCurrent,
                                                   Apply apply, QObject* parent)
    : QObject(parent), m_loader(std::move(loader)), m_cache(std::move(cache)), m_clock(std::move(clock)),
      m_isCurrent(std::move(isCurrent)), m_apply(std::move(apply))
{
    // A null loader or cache is replaced here, so later code can dereference both without a check.
    // A null clock is handled by now(), but isCurrent and apply have no fallback and must be
    // callable.
    if (!m_loader) m_loader = std::make_shared<NoXtreamCategoriesLoader>();
    if (!m_cache) m_cache = std::make_shared<NoXtreamCategoriesCache>();
}

PanelCategoriesRefresher::~PanelCategoriesRefresher() = default;

QCoro::Task<std::optional<XtreamCategories>> PanelCategoriesRefresher::cached(XtreamApi api)
{
    // The local pointer keeps the cache alive while the read is suspended. Nothing after the
    // co_await touches a member, so this coroutine can finish even if the refresher has been
    // destroyed.
    const std::shared_ptr<XtreamCategoriesCache> cache = m_cache;
    const QDateTime nowUtc = now().toUTC();
    QElapsedTimer stopwatch;
    stopwatch.start();
    std::optional<XtreamCategories> found;
    try {
        QCoro::Task<std::optional<XtreamCategories>> reading =
            cache->read(api.hostKey(), std::chrono::seconds(categoriesMaxAgeSeconds), nowUtc);
        found = co_await std::move(reading);
    } catch (...) {
        found.reset();
    }
    consoleLine(QStringLiteral("Xtream: categorías guardadas leídas en %1 ms (%2)")
                    .arg(stopwatch.elapsed())
                    .arg(found ? QStringLiteral("sí") : QStringLiteral("ninguna")));
    co_return found;
}

void PanelCategoriesRefresher::start(quint64 generation, XtreamApi api, PlaylistPtr playlist,
                                     std::optional<QString> snapshotPath)
{
    // refresh() takes its arguments by value, so they live in the coroutine's frame after start()
    // has returned.
    startDetached(refresh(generation, std::move(api), std::move(playlist), std::move(snapshotPath)),
                  QStringLiteral("Xtream: no se pudieron pedir las categorías"));
}

QCoro::Task<void> PanelCategoriesRefresher::refresh(quint64 g, XtreamApi api, PlaylistPtr playlist,
                                                    std::optional<QString> snapshotPath)
{
    // The object may be destroyed during a co_await; the QPointer then reads as null. The loader
    // and cache are copied for the same reason: they must outlive the waits without going through
    // a member.
    const QPointer<PanelCategoriesRefresher> self(this);
    const std::shared_ptr<XtreamCategoriesLoader> loader = m_loader;
    const std::shared_ptr<XtreamCategoriesCache> cache = m_cache;
    // Taken before the request, so the saved age counts from its start: categories that took 20
    // seconds to arrive are stored as already 20 seconds old.
    const QDateTime nowUtc = now().toUTC();
    const QString hostKey = api.hostKey();
    QElapsedTimer stopwatch;
    stopwatch.start();

    XtreamLoadOutcome outcome;
    try {
        // The joint job needs two paths: a cache file, which this code gets only from the
        // file-based cache, and a snapshot. Without either one the categories are just fetched,
        // and regrouping and saving are left to the steps below.
        const auto* fileCache = dynamic_cast<const FileXtreamCategoriesCache*>(cache.get());
        if (fileCache && snapshotPath) {
            // One job on the worker: fetch, cache file and snapshot rewrite.
            XtreamFollowUp followUp;
            followUp.snapshotPath = *snapshotPath;
            followUp.expectedCount = playlist->channels().size();
            followUp.epgUrls = playlist->epgUrls();
            followUp.attributes = playlist->attributes();
            followUp.categoryOrder = playlist->categoryOrder();
            followUp.omitted = playlist->omitted();
            followUp.cachePath = fileCache->pathFor(hostKey);
            followUp.savedAt = nowUtc;
            QCoro::Task<XtreamLoadOutcome> loading = loader->loadAndApply(api, followUp);
            outcome = co_await std::move(loading);
        } else {
            QCoro::Task<XtreamCategories> loading = loader->load(api);
            outcome.categories = co_await std::move(loading);
        }
    } catch (...) {
        consoleLine(QStringLiteral("Xtream: no se pudieron pedir las categorías: ") +
                    failureText(std::current_exception()));
        co_return;
    }
    consoleLine(QStringLiteral("Xtream: categorías recibidas en %1 ms").arg(stopwatch.elapsed()));
    // The order matters: m_isCurrent is a member, so it may be called only once self has proved
    // that the object is still there.
    if (!self || !m_isCurrent(g)) co_return;

    PlaylistPtr regrouped;
    try {
        // A rewritten snapshot already holds the regrouped list, so it is read back instead of
        // being regrouped again. An empty read becomes an exception, which lets both branches fail
        // through the same handler.
        if (outcome.snapshotRewritten) {
            QCoro::Task<PlaylistPtr> reading = readPlaylistSnapshot(*snapshotPath);
            regrouped = co_await std::move(reading);
            if (!regrouped) throw std::logic_error(panelCategoriesCannotReadCopy.toStdString());
        } else {
            QCoro::Task<PlaylistPtr> regrouping =
                recategorizeInBackground(playlist, outcome.categories, snapshotPath);
            regrouped = co_await std::move(regrouping);
        }
    } catch (...) {
        consoleLine(QStringLiteral("Xtream: no se pudo repartir la lista: ") +
                    failureText(std::current_exception()));
        co_return;
    }
    consoleLine(QStringLiteral("Xtream: lista repartida con las categorías del panel a los %1 ms")
                    .arg(stopwatch.elapsed()));
    // Reading or regrouping was another wait, so both checks are repeated. Without them a playlist
    // loaded in the meantime would be replaced by the regrouped older one.
    if (!self || !m_isCurrent(g)) co_return;
    m_apply(regrouped, outcome.categories);
    // Skipped when the joint job has already written the cache. Otherwise the write runs detached
    // after the playlist is handed over, so the new grouping does not wait for it.
    if (!outcome.cacheWritten)
        startDetached(cache->write(hostKey, outcome.categories, nowUtc),
                      QStringLiteral("Xtream: no se guardaron las categorías"), cache);
}

QCoro::Task<PlaylistPtr> PanelCategoriesRefresher::recategorizeInBackground(PlaylistPtr playlist,
                                                                            XtreamCategories categories,
                                                                            std::optional<QString> snapshotPath)
{
    // First choice: rewrite the existing snapshot with the new categories. If the rewrite answers
    // false, control falls through to the full rebuild below; if it succeeds but the file cannot
    // be read back, the function throws instead of trying the rebuild.
    if (snapshotPath && QFileInfo::exists(*snapshotPath)) {
        const QString path = *snapshotPath;
        QCoro::Task<bool> rewriting = runOffThread([playlist, categories, path] {
            return recategorizeSnapshotSync(path, categories, playlist->channels().size(),
                                            playlist->epgUrls(), playlist->attributes(),
                                            playlist->categoryOrder(), playlist->omitted());
        });
        const bool rewritten = co_await std::move(rewriting);
        if (rewritten) {
            QCoro::Task<PlaylistPtr> reading = readPlaylistSnapshot(path);
            PlaylistPtr regrouped = co_await std::move(reading);
            if (!regrouped) throw std::logic_error(panelCategoriesCannotReadCopy.toStdString());
            co_return regrouped;
        }
    }

    // Just one member is filled: the path when a snapshot was written and has to be read back, or
    // the playlist when it was regrouped in memory.
    struct Answer {
        std::optional<QString> writtenPath;
        PlaylistPtr playlist;
    };
    QCoro::Task<Answer> regrouping = runOffThread([playlist, categories, snapshotPath]() -> Answer {
        if (snapshotPath) {
            // Writes a whole snapshot entry by entry. When it cannot be opened or committed, the
            // lambda goes on to the in-memory regrouping, so a snapshot problem here still yields
            // a playlist.
            if (auto stream = PlaylistSnapshotStream::open(*snapshotPath)) {
                for (const ChannelPtr& entry : recategorizedChannels(playlist->channels(), categories))
                    stream->add(*entry);
                // Empty categories bring no order of their own, so the playlist's present order is
                // kept.
                const QStringList order =
                    categories.isEmpty() ? playlist->categoryOrder() : categories.order();
                if (stream->commit(playlist->attributes(), order, playlist->epgUrls(), playlist->omitted()))
                    return {*snapshotPath, nullptr};
            }
        }
        PlaylistPtr regrouped = recategorized(playlist, categories);
        // The result is dropped: the call is made for the work it does here on the worker, before
        // the playlist goes back to the caller.
        regrouped->catalog();
        return {std::nullopt, regrouped};
    });
    const Answer answer = co_await std::move(regrouping);
    if (answer.writtenPath) {
        QCoro::Task<PlaylistPtr> reading = readPlaylistSnapshot(*answer.writtenPath);
        PlaylistPtr regrouped = co_await std::move(reading);
        if (!regrouped) throw std::logic_error(panelCategoriesCannotReadCopy.toStdString());
        co_return regrouped;
    }
    co_return answer.playlist;
}
