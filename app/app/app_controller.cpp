/*
 * Holds the stored playlist sources, the selected one and its loaded playlist, and carries changes
 * from the store, the disk copies and the network to the announced properties. Operations change
 * the members, save them with persist() and announce them with notify(), which compares the state
 * with what was last announced. Downloads for adding, updating and loading go through one queue.
 * Replacing the shown list raises `m_listGeneration`, and a load that resumes from a wait drops
 * its result when that number has moved on. init() comes first, as it reads the sources and starts
 * the tick.
 */
#include "app_controller.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <exception>
#include <stdexcept>

#include "app/guide/app_guide_loader.h"
#include "app/organize/channel_organizer.h"
#include "app/guide/guide_inputs.h"
#include "app/device/lite_mode_store.h"
#include "app/l10n/message_functions.h"
#include "app/organize/organizer_profile_cache.h"
#include "app/app/panel_categories_refresher.h"
#include "app/app/sources_unreadable_error.h"
#include "app/update/update_controller.h"
#include "app/habits/viewing_habits_controller.h"
#include "app/loading/playlist_loader.h"
#include "app/loading/xtream_categories_loader.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/loading/http_playlist_loader.h"
#include "app/loading/http_xtream_categories_loader.h"
#include "app/loading/xtream_categories_cache.h"
#include "app/stores/memory_store.h"
#include "core/epg/epg_cache.h"
#include "core/epg/epg_load_exception.h"
#include "core/epg/epg_loader.h"
#include "core/epg/epg_snapshot.h"
#include "core/epg/reminder_store.h"
#include "core/lists/recategorize.h"
#include "core/snapshots/playlist_cache_key.h"
#include "core/snapshots/playlist_snapshot_stream.h"
#include "core/snapshots/recategorize_snapshot.h"
#include "core/sources/m3u_url_source.h"
#include "core/sources/source_validation.h"
#include "core/sources/xtream_source.h"
#include "core/util/console_log.h"
#include "core/util/error_text.h"
#include "core/util/off_thread.h"
#include "core/util/start_detached.h"
#include "core/util/async_result.h"
#include "core/util/startup_marks.h"

namespace {

// Organizing a list whose profiles are on disk takes a moment; a file of another list means
// classifying afresh, which the first showing does not wait for.
constexpr std::chrono::milliseconds appControllerOrganizeAheadLimit{1500};

// A task with no work, for branches that must return one, such as a queued job whose controller is
// gone by the time its turn comes.
QCoro::Task<void> nothing()
{
    co_return;
}

// Before a stored list is first shown: when the organizer is on and its profiles of the list are
// on disk, starts organizing it as the home's apply would and resumes once that output is
// published (or the work failed, or the limit passed). A classification from nothing takes
// seconds: the list is not held back for it.
QCoro::Task<void> appControllerOrganizeAhead(std::shared_ptr<ChannelOrganizer> organizer, PlaylistPtr playlist,
                                             QString cacheKey, EpgGuidePtr guide, QString sourceId)
{
    if (!playlist || !organizer->enabled()) co_return;
    QCoro::Task<bool> looking = organizer->profilesStored(cacheKey);
    const bool known = co_await std::move(looking);
    // Asked again because the organizer may have been switched off while the disk was being
    // checked.
    if (!known || !organizer->enabled()) co_return;
    const auto published = AsyncResult<bool>::make();
    ChannelOrganizer* watched = organizer.get();
    // Connected before apply(), so a change published during that call is not missed. A change
    // signalled while the organizer is still busy does not end the wait.
    const QMetaObject::Connection watching =
        QObject::connect(watched, &ChannelOrganizer::changed, watched, [watched, published] {
            if (!watched->busy()) published->complete(true);
        });
    organizer->apply(std::move(playlist), cacheKey, std::move(guide), currentL10n(), sourceId);
    // If apply() leaves the organizer idle, no further signal need come, and waiting would only
    // use up the whole limit.
    if (organizer->busy()) {
        auto waiting = published->wait(appControllerOrganizeAheadLimit);
        co_await waiting;
    }
    // The connection belongs to the organizer, which outlives this call: left in place, one more
    // handler would remain for each stored list shown.
    QObject::disconnect(watching);
}

std::invalid_argument missingSource(const char* argument, const QString& id)
{
    return std::invalid_argument(QStringLiteral("Invalid argument (%1): no existe esa lista: %2")
                                     .arg(QLatin1String(argument), id)
                                     .toStdString());
}

// Swallows its own failures because both callers are about to rethrow the error that made them
// clean up, and that is the one to be told.
QCoro::Task<void> removeSnapshotsQuietly(std::shared_ptr<PlaylistSnapshotCache> snapshots, QString sourceId)
{
    try {
        QCoro::Task<void> removing = snapshots->remove(sourceId);
        co_await std::move(removing);
    } catch (...) {
    }
}

QCoro::Task<void> failWith(QString text)
{
    throw std::invalid_argument(text.toStdString());
    // Not reached, but it makes this function a coroutine: the exception is then kept in the task
    // and comes out where the task is awaited, so outcomeOf() can turn it into an answer like any
    // other failure.
    co_return;
}

QVariantMap addOutcome(bool ok, const QString& message = {}, const QString& failure = {})
{
    return {{QStringLiteral("ok"), ok},
            {QStringLiteral("message"), message},
            {QStringLiteral("failure"), failure}};
}

// The add form's answer: never fails, so a QML task always resolves.
QCoro::Task<QVariant> outcomeOf(QCoro::Task<void> task, QString what)
{
    try {
        co_await std::move(task);
        co_return addOutcome(true);
    } catch (const PlaylistLoadException& error) {
        co_return addOutcome(false, loadErrorMessage(error), playlistLoadFailureName(error.failure()));
    } catch (const SourcesUnreadableError&) {
        co_return addOutcome(false, currentL10n().errorSourcesUnreadable(),
                             QStringLiteral("sourcesUnreadable"));
    } catch (...) {
        // An unexpected error leaves its details in the log. The form gets the message of an
        // interrupted load, with an empty `failure`, unlike the two cases above, which name
        // theirs.
        consoleLine(what + QStringLiteral(": ") + failureText(std::current_exception()));
        co_return addOutcome(false, loadErrorMessage(PlaylistLoadFailure::interrupted));
    }
}

} // namespace

// Missing text, invalid JSON and a root that is not an array all give an empty list, the same as a
// store with no sources. A caller that must tell these apart has to ask the store whether the
// value is known, as init() does.
QList<PlaylistSourcePtr> readStoredSources(const KeyValueStore& store)
{
    QList<PlaylistSourcePtr> sources;
    const std::optional<QString> text = store.getString(QString::fromLatin1(AppController::sourcesKey));
    if (!text) return sources;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isArray()) return sources;
    const QJsonArray records = document.array();
    for (const QJsonValue& record : records) {
        if (!record.isObject()) continue;
        try {
            sources.append(PlaylistSource::fromJson(record.toObject()));
        } catch (const std::exception&) {
            // An unreadable record is skipped; the others keep their order.
        }
    }
    return sources;
}

// A missing store becomes one in memory, so the controller works without a disk, but nothing it
// saves outlives the program. `services.epgCache` is copied for this class rather than moved,
// because the guide loader takes the same cache.
AppController::AppController(AppControllerServices services, QObject* parent)
    : QObject(parent), m_store(services.store ? std::move(services.store) : std::make_shared<MemoryStore>()),
      m_playlistLoader(std::move(services.playlistLoader)), m_snapshots(std::move(services.snapshots)),
      m_epgCache(services.epgCache), m_organizer(std::move(services.organizer)),
      m_updates(std::move(services.updates)), m_habits(std::move(services.habits)), m_clock(std::move(services.clock)), m_lite(services.lite),
      m_homeViewChoiceAllowed(services.homeViewChoiceAllowed),
      m_makeReminders(std::move(services.makeReminders)), m_openUrl(std::move(services.openUrl)),
      m_loadProgress(new ThrottledProgress({}, this)),
      m_guideLoader(std::make_unique<AppGuideLoader>(
          std::move(services.epgLoader), std::move(services.epgCache), [this] { return now(); }, m_lite)),
      m_categoriesRefresher(std::make_unique<PanelCategoriesRefresher>(
          std::move(services.categoriesLoader), std::move(services.categoriesCache), [this] { return now(); },
          [this](quint64 g) { return isCurrentList(g) && m_playlist; },
          [this](PlaylistPtr playlist, XtreamCategories categories) {
              // The regrouped playlist and its categories are put in place together before the
              // announcement, so a receiver does not meet the new groups with the old categories.
              m_playlist = std::move(playlist);
              setCategories(std::move(categories));
              notify();
          }))
{
    // Absent services are replaced with ones that do nothing, so the methods below can call them
    // without testing for null.
    if (!m_playlistLoader) m_playlistLoader = std::make_shared<NoPlaylistLoader>();
    if (!m_snapshots) m_snapshots = std::make_shared<NoPlaylistSnapshotCache>();
    if (!m_epgCache) m_epgCache = std::make_shared<NoEpgCache>();
    connect(m_guideLoader.get(), &AppGuideLoader::changed, this, &AppController::notify);
    if (!m_organizer)
        m_organizer =
            std::make_shared<ChannelOrganizer>(m_store, std::make_shared<NoOrganizerProfileCache>());
    if (!m_habits) m_habits = std::make_shared<ViewingHabitsController>(m_store);
    // The habits follow this controller's clock, so a clock injected into the services governs
    // both.
    m_habits->setClock([this] { return now(); });
    m_tick.setInterval(tickIntervalMs);
    // Found by name, so a test can run the minute's tick at a time it chooses.
    m_tick.setParent(this);
    m_tick.setObjectName(QStringLiteral("app-controller-tick"));
    connect(&m_tick, &QTimer::timeout, this, &AppController::tick);
}

AppController::~AppController() = default;

// --- Start and tick ---

QCoro::Task<void> AppController::init()
{
    // Noted before the sources are read: a store that cannot tell the value yields the same empty
    // list as one without sources, and persist() needs the difference to avoid writing over lists
    // it has not seen.
    m_sourcesUnreadable = !m_store->valueKnown(QString::fromLatin1(sourcesKey));
    showStoredSources();
    m_tick.start();
    notify();
    // Started without being awaited: init() ends once the stored sources are known, while the list
    // itself loads later.
    if (m_selected) startLoadSelected();
    co_return;
}

void AppController::showStoredSources()
{
    m_sources = readStoredSources(*m_store);
    const std::optional<QString> storedSelection = m_store->getString(QString::fromLatin1(selectedSourceKey));
    m_selected = nullptr;
    for (const PlaylistSourcePtr& source : std::as_const(m_sources)) {
        if (storedSelection && source->id() == *storedSelection) {
            m_selected = source;
            break;
        }
    }
    // A stored selection that matches no source falls back to the first. With sources a and b and
    // a stored selection c, a is selected; with no sources at all the selection stays null.
    if (!m_selected && !m_sources.isEmpty()) m_selected = m_sources.first();
    // The reminders are pointed at the selected source before they are checked, so that the check
    // concerns that source.
    reminders().useSource(m_selected ? std::optional<QString>(m_selected->id()) : std::nullopt);
    reminders().checkReminders(now());
}

QCoro::Task<bool> AppController::readSourcesAgain()
{
    if (!m_sourcesUnreadable) co_return true;
    const Self self(this);
    // A local reference keeps the store alive during the read, as the controller may be destroyed
    // before it ends.
    const std::shared_ptr<KeyValueStore> store = m_store;
    QCoro::Task<bool> reading = store->readAgain();
    const bool known = co_await std::move(reading);
    if (!self) co_return false;
    if (!m_sourcesUnreadable) co_return true; // another read got there first
    if (!known) co_return false;
    // Nothing could be added meanwhile: the stored sources are all there is.
    m_sourcesUnreadable = false;
    showStoredSources();
    notify();
    if (m_selected) startLoadSelected();
    co_return true;
}

void AppController::tick()
{
    // Only the time moved: what depends on it follows `nowChanged()`, nothing else is announced.
    reminders().checkReminders(now());
    emit nowChanged();
}

ReminderStore& AppController::reminders()
{
    if (!m_reminders) {
        // Made at first use. Whether the factory is absent or gives null, the fallback below
        // leaves a usable store, so the returned reference is valid in each case.
        if (m_makeReminders) m_reminders = m_makeReminders(m_store);
        if (!m_reminders) m_reminders = std::make_shared<NoReminderStore>();
        connect(m_reminders.get(), &ReminderStore::changed, this, &AppController::remindersChanged);
    }
    return *m_reminders;
}

QDateTime AppController::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

// --- Stored sources ---

QCoro::Task<void> AppController::persist()
{
    // What memory holds was decided without the stored sources: it must not replace them.
    if (m_sourcesUnreadable) throw SourcesUnreadableError();
    // Both values as they are now: a later change persists again.
    const std::shared_ptr<KeyValueStore> store = m_store;
    const QString list = QString::fromUtf8(encodeSourceList(m_sources));
    const std::optional<QString> selectedId =
        m_selected ? std::optional<QString>(m_selected->id()) : std::nullopt;
    // The list goes first. If the second write fails, the new list is stored with the old
    // selection, and showStoredSources() copes with that: it picks the first source when the
    // stored id is no longer there.
    QCoro::Task<void> savingList = store->setString(QString::fromLatin1(sourcesKey), list);
    co_await std::move(savingList);
    // With nothing selected the key is removed rather than left, so that the next start does not
    // read an outdated selection.
    if (selectedId) {
        QCoro::Task<void> savingSelection =
            store->setString(QString::fromLatin1(selectedSourceKey), *selectedId);
        co_await std::move(savingSelection);
    } else {
        QCoro::Task<void> removingSelection = store->remove(QString::fromLatin1(selectedSourceKey));
        co_await std::move(removingSelection);
    }
}

// --- Adding and updating ---

QCoro::Task<void> AppController::addSource(PlaylistSourcePtr source)
{
    if (!source) throw std::invalid_argument("Invalid argument (source): null");
    const Self self(this);
    // The add waits its turn behind downloads already queued. `self` is tested when the job runs,
    // not now, because the controller may be gone by then.
    QCoro::Task<void> queued =
        m_queue.run([self, source]() { return self ? self->addNow(source) : nothing(); });
    co_await std::move(queued);
}

QCoro::Task<void> AppController::addNow(PlaylistSourcePtr source)
{
    const Self self(this);
    if (m_sourcesUnreadable) {
        // The add joins the stored sources, so they are read first.
        QCoro::Task<bool> reading = readSourcesAgain();
        const bool known = co_await std::move(reading);
        if (!self) co_return;
        if (!known) throw SourcesUnreadableError();
    }
    // A link that is already stored is not downloaded or stored again: adding it just selects the
    // existing source, which keeps its own name and id.
    if (const PlaylistSourcePtr like = sourceLike(*source)) {
        if (!m_selected || m_selected->id() != like->id()) {
            QCoro::Task<void> selecting = selectSource(like->id());
            co_await std::move(selecting);
        }
        co_return;
    }

    const std::shared_ptr<PlaylistSnapshotCache> snapshots = m_snapshots;
    const std::optional<QString> path = snapshots->pathFor(playlistCacheKey(*source));
    consoleLine(QStringLiteral("Añadir lista: empieza la descarga"));
    QElapsedTimer stopwatch;
    stopwatch.start();
    // No generation is given, since an add is not tied to the list now shown: choosing another
    // list meanwhile neither hides its progress nor cancels it.
    QCoro::Task<PlaylistPtr> downloading = download(source, path, std::nullopt, std::nullopt);
    const PlaylistPtr playlist = co_await std::move(downloading);
    if (!self) co_return;

    // From here the snapshot is on disk: a failure must not leave it behind.
    std::optional<XtreamApi> api;
    std::optional<XtreamCategories> cached;
    PlaylistPtr shown = playlist;
    std::exception_ptr failure;
    try {
        QCoro::Task<std::optional<XtreamApi>> finding = xtreamApiFor(source, playlist);
        api = co_await std::move(finding);
        if (api && self) {
            QCoro::Task<std::optional<XtreamCategories>> reading = cachedCategories(*api);
            cached = co_await std::move(reading);
            // Categories already in the cache are applied before the list is first shown, so its
            // groups do not change under the user. Without them the list is shown as downloaded,
            // and they are fetched at the end of this method.
            if (cached) {
                QCoro::Task<PlaylistPtr> regrouping = recategorizeInBackground(playlist, *cached, path);
                shown = co_await std::move(regrouping);
            }
        }
    } catch (...) {
        // A handler cannot contain co_await, so the exception is kept and the cleanup is awaited
        // after the block.
        failure = std::current_exception();
    }
    if (failure) {
        QCoro::Task<void> removing = removeSnapshotsQuietly(snapshots, source->id());
        co_await std::move(removing);
        std::rethrow_exception(failure);
    }
    if (!self) co_return;
    consoleLine(QStringLiteral("Añadir lista: cargada en %1 ms").arg(stopwatch.elapsed()));

    // Remembered by id, not by pointer: a rename during the save puts another object in place of
    // this source, and undoAdd() must still find it.
    const QString previousSelection = m_selected ? m_selected->id() : QString();
    QList<PlaylistSourcePtr> next = m_sources;
    next.append(source);
    // The members change before the save because persist() writes what they hold. This method
    // announces nothing until the save has succeeded, and undoAdd() takes the source out again if
    // it fails.
    m_sources = next;
    m_selected = source;
    m_playlist = shown;
    m_phase = PlaylistPhase::loaded;
    m_loadError.reset();
    m_syncNotice.reset();
    setCategories(cached);
    // Loads still under way for the previous selection see a different number when they resume,
    // and leave this list alone.
    ++m_listGeneration;
    resetEpg();
    const quint64 g = m_listGeneration;

    try {
        QCoro::Task<void> saving = persist();
        co_await std::move(saving);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (self) self->undoAdd(source, previousSelection);
        QCoro::Task<void> removing = removeSnapshotsQuietly(snapshots, source->id());
        co_await std::move(removing);
        std::rethrow_exception(failure);
    }
    if (!self) co_return;
    consoleLine(QStringLiteral("Añadir lista: guardada y lista a los %1 ms").arg(stopwatch.elapsed()));
    notify();
    startLoadEpg();
    // Without cached categories nothing was regrouped, so `playlist` is the very list being shown.
    // The refresh carries `g`, which ties its result to this list.
    if (api && !cached) startRefreshCategories(g, *api, playlist, path);
}

// Takes back what addNow() put in memory. The source is matched by pointer, so precisely the added
// object leaves the list, and the rest keep their order.
void AppController::undoAdd(const PlaylistSourcePtr& source, const QString& previousSelection)
{
    QList<PlaylistSourcePtr> next;
    for (const PlaylistSourcePtr& stored : std::as_const(m_sources))
        if (stored != source) next.append(stored);
    m_sources = next;
    // The user may have chosen another list while the save was running. That selection, its
    // playlist and its generation are then left as they are, and just the list of sources is
    // corrected.
    const bool wasSelected = m_selected == source;
    if (wasSelected) {
        m_selected = nullptr;
        for (const PlaylistSourcePtr& stored : std::as_const(m_sources))
            if (stored->id() == previousSelection) m_selected = stored;
        // The previous selection may have been empty, or removed during the save; the first source
        // then takes its place.
        if (!m_selected && !m_sources.isEmpty()) m_selected = m_sources.first();
        m_playlist.reset();
        setCategories(std::nullopt);
        m_loadError.reset();
        m_syncNotice.reset();
        m_phase = PlaylistPhase::idle;
        ++m_listGeneration;
        resetEpg();
    }
    notify();
    // The failed save may already have written the list and stopped at the selection, so the
    // shortened list is saved over it.
    startDetached(persist(), QStringLiteral("No se pudieron guardar las listas"));
    // The add had replaced the playlist of the earlier selection in memory, so that list has to be
    // loaded again.
    if (wasSelected && m_selected) startLoadSelected();
}

QCoro::Task<void> AppController::updateSource(PlaylistSourcePtr source)
{
    if (!source) throw std::invalid_argument("Invalid argument (source): null");
    const Self self(this);
    // Queued like an add, so an update does not download beside another list. The job does nothing
    // if the controller has gone by its turn.
    QCoro::Task<void> queued =
        m_queue.run([self, source]() { return self ? self->updateNow(source) : nothing(); });
    co_await std::move(queued);
}

QCoro::Task<void> AppController::updateNow(PlaylistSourcePtr source)
{
    const Self self(this);
    const auto stored =
        std::find_if(m_sources.cbegin(), m_sources.cend(),
                     [&source](const PlaylistSourcePtr& s) { return s->id() == source->id(); });
    if (stored == m_sources.cend()) throw missingSource("source", source->id());
    // A new name leaves the links as they were, so the saved copy and the guide still serve and no
    // download is needed.
    if (onlyNameChanged(**stored, *source)) {
        QCoro::Task<void> renaming = renameSource(source);
        co_await std::move(renaming);
        co_return;
    }

    const std::optional<QString> path = m_snapshots->pathFor(playlistCacheKey(*source));
    // The members are untouched until the download and the regrouping have succeeded: a wrong new
    // link throws out of here with the stored source and the shown list as they were.
    QCoro::Task<PlaylistPtr> downloading = download(source, path, std::nullopt, std::nullopt);
    const PlaylistPtr playlist = co_await std::move(downloading);
    if (!self) co_return;
    QCoro::Task<std::optional<XtreamApi>> finding = xtreamApiFor(source, playlist);
    const std::optional<XtreamApi> api = co_await std::move(finding);
    if (!self) co_return;
    std::optional<XtreamCategories> cached;
    PlaylistPtr shown = playlist;
    if (api) {
        QCoro::Task<std::optional<XtreamCategories>> reading = cachedCategories(*api);
        cached = co_await std::move(reading);
        if (cached) {
            QCoro::Task<PlaylistPtr> regrouping = recategorizeInBackground(playlist, *cached, path);
            shown = co_await std::move(regrouping);
        }
    }
    if (!self) co_return;

    // The guide was cached for the old links.
    startDetached(m_epgCache->remove(source->id()), QStringLiteral("No se pudo borrar la guía guardada"),
                  m_epgCache);
    // The source is replaced in its place rather than moved to the end: a, b, c with b updated
    // stays a, b, c.
    QList<PlaylistSourcePtr> next;
    for (const PlaylistSourcePtr& s : std::as_const(m_sources))
        next.append(s->id() == source->id() ? source : s);
    m_sources = next;
    // The updated source becomes the selected one even when another was selected, because its
    // freshly downloaded playlist is what is shown next.
    m_selected = source;
    m_playlist = shown;
    m_phase = PlaylistPhase::loaded;
    m_loadError.reset();
    m_syncNotice.reset();
    setCategories(cached);
    ++m_listGeneration;
    resetEpg();
    const quint64 g = m_listGeneration;
    QCoro::Task<void> saving = persist();
    co_await std::move(saving);
    if (!self) co_return;
    notify();
    startLoadEpg();
    if (api && !cached) startRefreshCategories(g, *api, playlist, path);
}

QCoro::Task<PlaylistPtr> AppController::download(PlaylistSourcePtr source,
                                                 std::optional<QString> snapshotPath,
                                                 std::optional<XtreamCategories> categories,
                                                 std::optional<quint64> generation)
{
    const Self self(this);
    const std::shared_ptr<PlaylistLoader> loader = m_playlistLoader;
    const QPointer<ThrottledProgress> progress = m_loadProgress;
    // Without a generation a living controller is enough. With one, the load must also still be
    // the current one, so an overtaken download no longer moves the progress that a newer one
    // shows.
    const auto current = [self, generation] {
        return self && (!generation || self->isCurrentList(*generation));
    };
    PlaylistLoader::ProgressCallback onProgress = [progress, current](const PlaylistLoadProgress& value) {
        if (progress && current()) progress->setValue(value);
    };
    PlaylistPtr playlist;
    std::exception_ptr failure;
    try {
        QCoro::Task<PlaylistPtr> loading = loader->load(source, onProgress, snapshotPath, categories);
        playlist = co_await std::move(loading);
    } catch (...) {
        failure = std::current_exception();
    }
    // Cleared after success and failure alike, before the rethrow, or a failed load would leave
    // its last progress on show. An overtaken load leaves it alone, as it belongs to the newer one
    // by now.
    if (progress && current()) progress->setValue(std::nullopt);
    if (failure) std::rethrow_exception(failure);
    co_return playlist;
}

bool AppController::onlyNameChanged(const PlaylistSource& a, const PlaylistSource& b)
{
    // The stored form is compared, so any field written to it counts as a change apart from the
    // name. Two identical sources also give true: saving a form without edits costs a rename, not
    // a download.
    QJsonObject first = a.toJsonObject();
    QJsonObject second = b.toJsonObject();
    first.remove(QStringLiteral("name"));
    second.remove(QStringLiteral("name"));
    return first == second;
}

// --- Other source operations ---

QCoro::Task<void> AppController::renameSource(PlaylistSourcePtr source)
{
    if (!source) throw std::invalid_argument("Invalid argument (renamed): null");
    const auto stored =
        std::find_if(m_sources.cbegin(), m_sources.cend(),
                     [&source](const PlaylistSourcePtr& s) { return s->id() == source->id(); });
    if (stored == m_sources.cend()) throw missingSource("renamed", source->id());
    const Self self(this);
    QList<PlaylistSourcePtr> next;
    for (const PlaylistSourcePtr& s : std::as_const(m_sources))
        next.append(s->id() == source->id() ? source : s);
    m_sources = next;
    // Sources are shared constant objects, so a rename puts a new one in the list. The selection
    // has to follow, or it would keep the old object with the old name.
    if (m_selected && m_selected->id() == source->id()) m_selected = source;
    QCoro::Task<void> saving = persist();
    co_await std::move(saving);
    if (self) notify();
}

QCoro::Task<void> AppController::selectSource(QString id)
{
    // Choosing the selected list again does not reload it; reload() does that. An id that is not
    // stored is ignored here, whereas renameSource() throws for it.
    if (m_selected && m_selected->id() == id) co_return;
    const auto found = std::find_if(m_sources.cbegin(), m_sources.cend(),
                                    [&id](const PlaylistSourcePtr& s) { return s->id() == id; });
    if (found == m_sources.cend()) co_return;
    m_selected = *found;
    // The load takes its generation at once, so a queued download of the old selection never
    // sends its request, even while the selection is being saved.
    startLoadSelected();
    QCoro::Task<void> saving = persist();
    co_await std::move(saving);
}

QCoro::Task<void> AppController::removeSource(QString id)
{
    const Self self(this);
    QList<PlaylistSourcePtr> next;
    for (const PlaylistSourcePtr& s : std::as_const(m_sources))
        if (s->id() != id) next.append(s);
    // The same size means that no source had this id, so there is nothing to clean up or save.
    if (next.size() == m_sources.size()) co_return;
    m_sources = next;

    const QString failed = QStringLiteral("No se pudo limpiar la lista quitada");
    // What was kept for the source is cleaned up in separate detached tasks, so a slow or failing
    // one neither delays the removal nor stops the others.
    startDetached(m_epgCache->remove(id), failed, m_epgCache);
    startDetached(m_snapshots->remove(id), failed, m_snapshots);
    // Called for its effect: it creates the store if nobody has used it yet, so that `m_reminders`
    // is not null on the next line.
    reminders();
    startDetached(m_reminders->forget(id), failed, m_reminders);
    startDetached(m_organizer->forgetSource(id), failed, m_organizer);
    startDetached(m_habits->clear(id), failed, m_habits);

    const bool wasSelected = m_selected && m_selected->id() == id;
    if (wasSelected) {
        // The first remaining source takes over; when none is left the selection is null, and no
        // load is started below.
        m_selected = m_sources.isEmpty() ? nullptr : m_sources.first();
        m_playlist.reset();
        setCategories(std::nullopt);
        m_loadError.reset();
        m_syncNotice.reset();
        m_phase = PlaylistPhase::idle;
        // A load of the removed list that is still waiting or reading finds itself overtaken and
        // cannot bring its playlist back.
        ++m_listGeneration;
        resetEpg();
    }
    std::exception_ptr failure;
    try {
        QCoro::Task<void> saving = persist();
        co_await std::move(saving);
    } catch (...) {
        // Held until the end: memory already lacks the source, so the removal is announced and the
        // next list loaded even when it could not be saved. The caller hears of the failure
        // afterwards.
        failure = std::current_exception();
    }
    if (!self) co_return;
    notify();
    if (wasSelected && m_selected) startLoadSelected();
    if (failure) std::rethrow_exception(failure);
}

QCoro::Task<void> AppController::reload()
{
    if (!m_selected) co_return;
    // With `true` the saved copy is not opened first; it serves as a fallback if the download
    // fails.
    QCoro::Task<void> loading = loadSelected(true);
    co_await std::move(loading);
}

void AppController::cancelListLoad()
{
    m_playlistLoader->cancel();
}

void AppController::dismissSyncNotice()
{
    if (!m_syncNotice) return;
    m_syncNotice.reset();
    notify();
}

QCoro::Task<void> AppController::changeM3uSource(QString id,
                                                 std::function<M3uUrlSource(const M3uUrlSource&)> change,
                                                 bool reloadList, bool reloadGuide)
{
    const Self self(this);
    std::shared_ptr<const M3uUrlSource> changed;
    QList<PlaylistSourcePtr> next;
    for (const PlaylistSourcePtr& s : std::as_const(m_sources)) {
        const auto link = std::dynamic_pointer_cast<const M3uUrlSource>(s);
        // Just the first M3uUrlSource with this id is changed; the other entries are carried over
        // as they are, in the same order.
        if (!changed && link && s->id() == id) {
            changed = std::make_shared<const M3uUrlSource>(change(*link));
            next.append(changed);
        } else {
            next.append(s);
        }
    }
    // An unknown id, or a source of another kind, ends here with nothing saved or announced.
    if (!changed) co_return;
    m_sources = next;
    const bool isSelected = m_selected && m_selected->id() == id;
    if (isSelected) m_selected = changed;
    QCoro::Task<void> saving = persist();
    co_await std::move(saving);
    if (!self) co_return;
    notify();
    // The selection may have moved on during the save. The change is stored all the same, but the
    // list now shown is not reloaded on account of another one.
    if (!isSelected || !m_selected || m_selected->id() != id) co_return;
    // Loading the list starts its guide as well, so the guide is reloaded on its own just when the
    // list is not.
    if (reloadList)
        startLoadSelected();
    else if (reloadGuide)
        startLoadEpg(true);
}

QCoro::Task<void> AppController::acceptCompleteList(QString id)
{
    QCoro::Task<void> changing = changeM3uSource(
        id, [](const M3uUrlSource& s) { return s.withCompleteList(); }, true);
    co_await std::move(changing);
}

QCoro::Task<void> AppController::keepBasicList(QString id)
{
    // A refusal is saved with the source as an acceptance is, but nothing is loaded again.
    QCoro::Task<void> changing = changeM3uSource(
        id, [](const M3uUrlSource& s) { return s.keepingBasicList(); }, false);
    co_await std::move(changing);
}

QCoro::Task<void> AppController::acceptPanelGuide(QString id)
{
    // The channels stay as they are; the guide alone is loaded again, forced, because the links it
    // comes from may have changed with the answer.
    QCoro::Task<void> changing = changeM3uSource(
        id, [](const M3uUrlSource& s) { return s.withPanelGuide(true); }, false, true);
    co_await std::move(changing);
}

QCoro::Task<void> AppController::declinePanelGuide(QString id)
{
    QCoro::Task<void> changing = changeM3uSource(
        id, [](const M3uUrlSource& s) { return s.withPanelGuide(false); }, false);
    co_await std::move(changing);
}

QCoro::Task<void> AppController::setHomeView(HomeViewStyle style)
{
    const Self self(this);
    const std::shared_ptr<KeyValueStore> store = m_store;
    // The style is held in the store and not in a member. homeView() reads it from there, so the
    // announcement has to wait until it is saved.
    QCoro::Task<void> saving = store->setString(QString::fromLatin1(homeViewKey), homeViewStyleName(style));
    co_await std::move(saving);
    if (self) notify();
}

QCoro::Task<void> AppController::markUpdateAnnounced(QString version)
{
    const std::shared_ptr<KeyValueStore> store = m_store;
    QCoro::Task<void> saving = store->setString(QString::fromLatin1(updateAnnouncedKey), version);
    co_await std::move(saving);
}

QCoro::Task<void> AppController::setLiteModeSetting(LiteModeSetting setting)
{
    // Read at the next start: no property of the running program follows it.
    const std::shared_ptr<KeyValueStore> store = m_store;
    QCoro::Task<void> saving = saveLiteModeSetting(*store, setting);
    co_await std::move(saving);
}

void AppController::openSiteLink(const QUrl& uri)
{
    if (m_openUrl)
        m_openUrl(uri);
    else
        QDesktopServices::openUrl(uri);
}

// --- Loading the selected playlist ---

void AppController::startLoadSelected(bool refresh)
{
    startDetached(loadSelected(refresh), QStringLiteral("No se pudo cargar la lista"));
}

QCoro::Task<void> AppController::loadSelected(bool refresh)
{
    if (!m_selected) co_return;
    const Self self(this);
    // A QCoro task runs at once up to its first suspension, so the new generation is taken before
    // the call returns. selectSource() relies on this to overtake older loads before it starts
    // saving.
    const quint64 g = ++m_listGeneration;
    const PlaylistSourcePtr source = m_selected;
    const auto current = [self, g] { return self && self->isCurrentList(g); };
    m_phase = PlaylistPhase::loading;
    m_playlist.reset();
    setCategories(std::nullopt);
    m_loadError.reset();
    m_syncNotice.reset();
    resetEpg();
    // The old list is cleared and the loading phase announced before anything is read, so the
    // previous source's channels are not shown under the new source's name.
    notify();

    const std::shared_ptr<PlaylistSnapshotCache> snapshots = m_snapshots;
    const QString cacheKey = playlistCacheKey(*source);
    const std::optional<QString> path = snapshots->pathFor(cacheKey);
    if (path && !refresh) {
        QElapsedTimer stopwatch;
        stopwatch.start();
        startupMark("snapshot-start");
        // The organization of the list is known once its profiles are: their file is read
        // beside the snapshot rather than after it, and the list is organized on the worker
        // that reads it, while this thread may still be loading the window.
        m_organizer->readProfilesAhead(cacheKey);
        const ChannelOrganizer::WhenRead organizing =
            m_organizer->organizeWhenRead(cacheKey, source->id(), guide(), currentL10n());
        QCoro::Task<std::optional<PlaylistSnapshot>> reading = snapshots->readThen(
            cacheKey,
            [organizing = organizing.read](const PlaylistPtr& read) {
                startupMark("snapshot-read");
                if (organizing) organizing(read);
            },
            organizing.decoded);
        const std::optional<PlaylistSnapshot> copy = co_await std::move(reading);
        startupMark("snapshot-read");
        if (!current()) co_return;
        // A missing or unusable copy is not an error here: control falls through to the download.
        if (copy && copy->playlist) {
            consoleLine(QStringLiteral("Lista abierta desde disco: %1 entradas en %2 ms")
                            .arg(copy->playlist->channels().size())
                            .arg(stopwatch.elapsed()));
            QCoro::Task<void> showing = showSaved(source, *copy, g, path);
            co_await std::move(showing);
            co_return;
        }
    }

    // Only a PlaylistLoadException says why a user's load failed; anything else (the worker
    // failed, an unexpected error) counts as an interrupted load.
    std::optional<PlaylistLoadException> failure;
    try {
        std::optional<XtreamCategories> known;
        // When the source's own address reveals the panel, its cached categories are read first
        // and handed to the loader along with the download. `categories` is then already filled
        // below, and the separate regrouping is skipped.
        if (const std::optional<XtreamApi> sourceApi = xtreamApiFromSource(*source)) {
            QCoro::Task<std::optional<XtreamCategories>> reading = cachedCategories(*sourceApi);
            known = co_await std::move(reading);
            if (!current()) co_return;
        }
        // The queued job has no return value, so the playlist comes back through this shared
        // holder. It stays empty when queuedDownload() finds the load overtaken and does not
        // download.
        const auto out = std::make_shared<PlaylistPtr>();
        QCoro::Task<void> queued = m_queue.run([self, g, source, path, known, out]() {
            return self ? self->queuedDownload(g, source, path, known, out) : nothing();
        });
        co_await std::move(queued);
        if (!current() || !*out) co_return;

        const PlaylistPtr loaded = *out;
        QCoro::Task<std::optional<XtreamApi>> finding = xtreamApiFor(source, loaded);
        const std::optional<XtreamApi> api = co_await std::move(finding);
        if (!current()) co_return;
        std::optional<XtreamCategories> categories = known;
        PlaylistPtr shown = loaded;
        // Reached with no categories when the address revealed no panel or nothing was cached for
        // it. The channels' own links may still lead to a panel, so the cache is asked again with
        // what they show.
        if (!categories && api) {
            QCoro::Task<std::optional<XtreamCategories>> reading = cachedCategories(*api);
            categories = co_await std::move(reading);
            if (!current()) co_return;
            if (categories) {
                QCoro::Task<PlaylistPtr> regrouping = recategorizeInBackground(loaded, *categories, path);
                shown = co_await std::move(regrouping);
                if (!current()) co_return;
            }
        }
        // Nothing suspends between the last check of current() and these assignments, so the list
        // stored here belongs to the load that is still current.
        m_playlist = shown;
        setCategories(categories);
        m_phase = PlaylistPhase::loaded;
        notify();
        startLoadEpg();
        if (api && !categories) startRefreshCategories(g, *api, shown, path);
        co_return;
    } catch (const PlaylistLoadException& error) {
        // The handlers just record the failure, as the fallback below has to await and a handler
        // cannot.
        failure = error;
    } catch (...) {
        consoleLine(QStringLiteral("No se pudo cargar la lista: ") + failureText(std::current_exception()));
        failure = PlaylistLoadException(PlaylistLoadFailure::interrupted);
    }

    if (!current()) co_return;
    std::optional<PlaylistSnapshot> copy;
    // Without `refresh` the saved copy was already tried above and was of no use, so reading it
    // again would gain nothing. With it, the copy has not been looked at yet.
    if (refresh && path) {
        QCoro::Task<std::optional<PlaylistSnapshot>> reading = snapshots->read(cacheKey);
        copy = co_await std::move(reading);
        if (!current()) co_return;
    }
    // With no copy to fall back on, the failure becomes the state of the list: an error phase and
    // no playlist.
    if (!copy || !copy->playlist) {
        m_loadError = failure;
        m_phase = PlaylistPhase::error;
        notify();
        co_return;
    }
    QCoro::Task<void> showing = showSaved(source, *copy, g, path);
    co_await std::move(showing);
    if (!current()) co_return;
    // Set after the copy is shown and still current: the user keeps a usable list, with the reason
    // the refresh failed and the time the copy was saved. The phase stays as loaded and
    // `m_loadError` stays empty.
    m_syncNotice = ListSyncNotice{*failure, copy->savedAt};
    notify();
}

QCoro::Task<void> AppController::queuedDownload(quint64 g, PlaylistSourcePtr source,
                                                std::optional<QString> snapshotPath,
                                                std::optional<XtreamCategories> categories,
                                                std::shared_ptr<PlaylistPtr> out)
{
    // A newer load, selection or removal took over while this one waited its turn.
    if (!isCurrentList(g)) co_return;
    // The generation goes along, so the progress falls silent if the load is overtaken during the
    // download.
    QCoro::Task<PlaylistPtr> downloading = download(source, snapshotPath, categories, g);
    *out = co_await std::move(downloading);
}

QCoro::Task<void> AppController::showSaved(PlaylistSourcePtr source, PlaylistSnapshot copy, quint64 g,
                                           std::optional<QString> snapshotPath)
{
    const Self self(this);
    {
        // The list shows organized from the first frame when its organization is known: a home
        // built twice would change under the user's eyes.
        QCoro::Task<void> organizing = appControllerOrganizeAhead(m_organizer, copy.playlist,
                                                                  playlistCacheKey(*source), guide(), source->id());
        co_await std::move(organizing);
        // Organizing may take up to its time limit, long enough for another list to be chosen.
        // Without this check the old copy would be put under the new selection.
        if (!self || !isCurrentList(g)) co_return;
        startupMark("playlist-organized");
    }
    m_playlist = copy.playlist;
    m_phase = PlaylistPhase::loaded;
    notify();
    startupMark("playlist-shown");
    // The guide starts before the panel is looked up, because finding one may mean reading a long
    // list through to its end.
    startLoadEpg();
    // The copy was regrouped when it was written.
    QCoro::Task<std::optional<XtreamApi>> finding = xtreamApiFor(source, copy.playlist);
    const std::optional<XtreamApi> api = co_await std::move(finding);
    if (!api || !self || !isCurrentList(g)) co_return;
    QCoro::Task<std::optional<XtreamCategories>> reading = cachedCategories(*api);
    const std::optional<XtreamCategories> categories = co_await std::move(reading);
    if (!self || !isCurrentList(g)) co_return;
    // Cached categories are announced by a second notify(), after the list is already on show.
    // Without them a refresh is started, which brings the list up to date through the callback
    // given in the constructor.
    if (categories) {
        setCategories(categories);
        notify();
    } else {
        startRefreshCategories(g, *api, copy.playlist, snapshotPath);
    }
}

QCoro::Task<std::optional<XtreamApi>> AppController::xtreamApiFor(PlaylistSourcePtr source,
                                                                  PlaylistPtr playlist)
{
    // A panel source knows its own access, so its channels need not be read.
    if (const auto* panel = dynamic_cast<const XtreamSource*>(source.get()))
        co_return XtreamApi::forSource(*panel);
    // A list without panel links is read to its end: on a worker, as it may be long.
    QCoro::Task<std::optional<XtreamApi>> scanning = runOffThread([playlist]() -> std::optional<XtreamApi> {
        // The first channel link that is recognized decides, and the search stops there. A list
        // without such a link is read whole and gives none. The lambda holds the playlist itself,
        // so it stays alive on the worker even if the controller drops it.
        for (const ChannelPtr& entry : playlist->channels())
            if (std::optional<XtreamApi> api = XtreamApi::fromStreamUrl(entry->url())) return api;
        return std::nullopt;
    });
    co_return co_await std::move(scanning);
}

std::optional<XtreamApi> AppController::xtreamApiFromSource(const PlaylistSource& source)
{
    // Looks at the source alone, without its channels, so it can answer before anything has been
    // downloaded.
    if (const auto* panel = dynamic_cast<const XtreamSource*>(&source)) return XtreamApi::forSource(*panel);
    // The link is normalized before it is examined, as it may be stored just as the user typed it.
    if (const auto* link = dynamic_cast<const M3uUrlSource*>(&source))
        return XtreamApi::fromPlaylistUri(QUrl(SourceValidation::normalizeUrl(link->url())));
    return XtreamApi::fromPlaylistUri(source.playlistUri());
}

// --- Queries ---

PlaylistSourcePtr AppController::sourceLike(const PlaylistSource& source) const
{
    // Compared by address digest, so two sources with different ids or names still count as the
    // same list.
    const QString digest = playlistUrlDigest(source);
    for (const PlaylistSourcePtr& stored : m_sources)
        if (playlistUrlDigest(*stored) == digest) return stored;
    return nullptr;
}

HomeViewStyle AppController::homeView() const
{
    // Where the choice is not offered, a style stored earlier has no effect. Where it is, a
    // missing or unreadable value gives the enhanced view too.
    if (!m_homeViewChoiceAllowed) return HomeViewStyle::enhanced;
    return parseHomeViewStyle(m_store->getString(QString::fromLatin1(homeViewKey)))
        .value_or(HomeViewStyle::enhanced);
}

bool AppController::needsHomeViewChoice() const
{
    // An unreadable stored value counts as no choice, so the question is put again.
    return m_homeViewChoiceAllowed &&
           !parseHomeViewStyle(m_store->getString(QString::fromLatin1(homeViewKey)));
}

bool AppController::updateAnnounced(const QString& version) const
{
    // With nothing stored the comparison is false for any version, even an empty one.
    return m_store->getString(QString::fromLatin1(updateAnnouncedKey)) == version;
}

std::shared_ptr<const M3uUrlSource> AppController::sourceOfferingCompleteList() const
{
    // All sources are searched in list order, not just the selected one, and the first with an
    // open offer is given.
    for (const PlaylistSourcePtr& source : m_sources) {
        auto link = std::dynamic_pointer_cast<const M3uUrlSource>(source);
        if (link && link->offersCompleteList()) return link;
    }
    return nullptr;
}

std::shared_ptr<const M3uUrlSource> AppController::sourceOfferingPanelGuide() const
{
    auto link = std::dynamic_pointer_cast<const M3uUrlSource>(m_selected);
    if (!link || m_phase != PlaylistPhase::loaded || !m_playlist) return nullptr;
    // One question at a time: while any source still offers its complete list, the panel guide is
    // not offered.
    if (sourceOfferingCompleteList() || !link->offersPanelGuide()) return nullptr;
    // A list that already names a guide needs none from the panel.
    if (!link->guideUris(*m_playlist).isEmpty()) return nullptr;
    return link;
}

PlaylistPtr AppController::displayPlaylist(const AppLocalizations& l10n) const
{
    if (!m_playlist) return nullptr;
    // Without a source there is no cache key to organize under, so the list is given as it was
    // loaded.
    if (!m_selected) return m_playlist;
    return m_organizer->apply(m_playlist, playlistCacheKey(*m_selected), guide(), l10n, m_selected->id());
}

// --- QML ---

QVariantList AppController::sourcesForQml() const
{
    QVariantList list;
    for (const PlaylistSourcePtr& source : m_sources) {
        // Two kinds are told apart for QML: whatever is not a panel source is reported as "m3u".
        const bool panel = dynamic_cast<const XtreamSource*>(source.get()) != nullptr;
        list.append(
            QVariantMap{{QStringLiteral("id"), source->id()},
                        {QStringLiteral("name"), source->name()},
                        {QStringLiteral("kind"), panel ? QStringLiteral("xtream") : QStringLiteral("m3u")}});
    }
    return list;
}

QString AppController::selectedSourceId() const
{
    return m_selected ? m_selected->id() : QString();
}

QString AppController::selectedSourceName() const
{
    return m_selected ? m_selected->name() : QString();
}

QString AppController::loadErrorMessage() const
{
    // The leading `::` picks the free function; without it the member of the same name would hide
    // it.
    return m_loadError ? ::loadErrorMessage(*m_loadError) : QString();
}

QString AppController::loadErrorFailure() const
{
    return m_loadError ? playlistLoadFailureName(m_loadError->failure()) : QString();
}

QString AppController::syncNoticeMessage() const
{
    return m_syncNotice ? ::loadErrorMessage(m_syncNotice->failure) : QString();
}

QString AppController::completeListSourceId() const
{
    // An empty id tells QML that there is nothing to offer.
    const auto source = sourceOfferingCompleteList();
    return source ? source->id() : QString();
}

QString AppController::panelGuideSourceId() const
{
    const auto source = sourceOfferingPanelGuide();
    return source ? source->id() : QString();
}

QCoro::QmlTask AppController::addSourceRecord(const QVariantMap& record)
{
    PlaylistSourcePtr source;
    try {
        source = PlaylistSource::fromJson(QJsonObject::fromVariantMap(record));
    } catch (const std::exception& error) {
        // A record that cannot be parsed still gives QML a task, which resolves with the failed
        // outcome instead of throwing into the caller.
        return outcomeOf(failWith(QString::fromLocal8Bit(error.what())), QStringLiteral("Añadir lista"));
    }
    return outcomeOf(addSource(source), QStringLiteral("Añadir lista"));
}

QCoro::QmlTask AppController::retryReadingSources()
{
    const Self self(this);
    // The lambda takes `self` as a parameter, which is copied into the coroutine. A capture would
    // live in the temporary lambda, which is gone once this method returns, while the read may
    // still be going on.
    return [](Self self) -> QCoro::Task<void> {
        if (!self) co_return;
        QCoro::Task<bool> reading = self->readSourcesAgain();
        co_await std::move(reading);
    }(self);
}

QCoro::QmlTask AppController::renameSource(const QString& id, const QString& name)
{
    const auto found = std::find_if(m_sources.cbegin(), m_sources.cend(),
                                    [&id](const PlaylistSourcePtr& s) { return s->id() == id; });
    if (found == m_sources.cend()) {
        consoleLine(QStringLiteral("Renombrar lista: no existe esa lista"));
        // QML still receives a task that completes, so waiting for it does not hang.
        return failureLogged(nothing(), {});
    }
    // The source is rebuilt from its own record with another name, so the id, the link and the
    // other stored fields carry over and renameSource() finds it by the same id.
    QJsonObject record = (*found)->toJsonObject();
    record.insert(QStringLiteral("name"), name);
    return failureLogged(renameSource(PlaylistSource::fromJson(record)), QStringLiteral("Renombrar lista"));
}

QCoro::QmlTask AppController::selectSourceLater(const QString& id)
{
    return failureLogged(selectSource(id), QStringLiteral("Elegir lista"));
}

QCoro::QmlTask AppController::reloadLater()
{
    return failureLogged(reload(), QStringLiteral("Recargar lista"));
}

QCoro::QmlTask AppController::reloadEpgLater()
{
    return failureLogged(reloadEpg(), QStringLiteral("Recargar guía"));
}

QCoro::QmlTask AppController::answerCompleteList(const QString& id, bool accept)
{
    return failureLogged(accept ? acceptCompleteList(id) : keepBasicList(id),
                         QStringLiteral("Lista completa"));
}

QCoro::QmlTask AppController::answerPanelGuide(const QString& id, bool accept)
{
    return failureLogged(accept ? acceptPanelGuide(id) : declinePanelGuide(id),
                         QStringLiteral("Guía del panel"));
}

QCoro::QmlTask AppController::setHomeViewName(const QString& name)
{
    const std::optional<HomeViewStyle> style = parseHomeViewStyle(name);
    // A name that matches no style changes nothing and stores nothing.
    if (!style) return failureLogged(nothing(), {});
    return failureLogged(setHomeView(*style), QStringLiteral("Guardar la vista"));
}

// --- Guide and categories ---

void AppController::resetEpg()
{
    // Reads the selection, so callers set `m_selected` before calling this; otherwise the
    // reminders would stay with the previous source. With no selection they are given none.
    reminders().useSource(m_selected ? std::optional<QString>(m_selected->id()) : std::nullopt);
    m_guideLoader->reset();
}

void AppController::startLoadEpg(bool force)
{
    // The guide belongs to the pair of source and playlist, so callers put both in place first.
    m_guideLoader->start(m_selected, m_playlist, force);
}

QCoro::Task<void> AppController::reloadEpg()
{
    QCoro::Task<void> loading = loadEpg(true);
    co_await std::move(loading);
}

QCoro::Task<void> AppController::loadEpg(bool force)
{
    // Unlike startLoadEpg(), this can be awaited, so reloadEpg() ends when the guide's load does.
    QCoro::Task<void> loading = m_guideLoader->load(m_selected, m_playlist, force);
    co_await std::move(loading);
}

const EpgGuidePtr& AppController::guide() const
{
    return m_guideLoader->guide();
}

EpgPhase AppController::epgPhase() const
{
    return m_guideLoader->phase();
}

bool AppController::guideDerived() const
{
    return m_guideLoader->derived();
}

bool AppController::epgRefreshing() const
{
    return m_guideLoader->refreshing();
}

quint64 AppController::guideGeneration() const
{
    return m_guideLoader->generation();
}

QCoro::Task<std::optional<XtreamCategories>> AppController::cachedCategories(XtreamApi api)
{
    return m_categoriesRefresher->cached(std::move(api));
}

void AppController::startRefreshCategories(quint64 g, XtreamApi api, PlaylistPtr playlist,
                                           std::optional<QString> snapshotPath)
{
    m_categoriesRefresher->start(g, std::move(api), std::move(playlist), std::move(snapshotPath));
}

void AppController::setCategories(std::optional<XtreamCategories> categories)
{
    m_categories = std::move(categories);
    // Counts assignments rather than differences: setting equal categories, or none over none,
    // also raises it. notify() can then compare one number instead of two whole sets.
    ++m_categoriesRevision;
}

void AppController::notify()
{
    // The whole state is gathered afresh on each call, so an operation need not say what it
    // changed. Forgetting to call this leaves QML with old values; calling it with nothing changed
    // emits nothing.
    Announced state;
    state.sources = m_sources;
    state.sourcesUnreadable = m_sourcesUnreadable;
    state.selected = m_selected;
    state.phase = m_phase;
    state.loadErrorFailure = loadErrorFailure();
    state.loadErrorMessage = loadErrorMessage();
    state.hasSyncNotice = hasSyncNotice();
    state.syncNoticeMessage = syncNoticeMessage();
    state.syncNoticeSavedAt = syncNoticeSavedAt();
    state.playlist = m_playlist;
    state.categoriesRevision = m_categoriesRevision;
    state.guide = guide();
    state.epgPhase = epgPhase();
    state.guideDerived = guideDerived();
    state.epgRefreshing = epgRefreshing();
    state.homeView = homeView();
    state.needsHomeViewChoice = needsHomeViewChoice();
    state.completeListSourceId = completeListSourceId();
    state.panelGuideSourceId = panelGuideSourceId();
    // All are compared before any is announced, so a receiver reads the new state whole.
    const Announced before = std::exchange(m_announced, state);
    // The lists are compared pointer by pointer. A renamed source is a new object, so a rename
    // counts as a change even though the ids and their order are the same.
    const bool sources = before.sources != state.sources;
    const bool unreadable = before.sourcesUnreadable != state.sourcesUnreadable;
    const bool selected = before.selected != state.selected;
    const bool phase = before.phase != state.phase;
    const bool loadError =
        before.loadErrorFailure != state.loadErrorFailure || before.loadErrorMessage != state.loadErrorMessage;
    const bool syncNotice = before.hasSyncNotice != state.hasSyncNotice ||
                            before.syncNoticeMessage != state.syncNoticeMessage ||
                            before.syncNoticeSavedAt != state.syncNoticeSavedAt;
    // Compared by identity: a regrouped or reloaded playlist is announced even if its channels
    // happen to be equal, and no list is walked to find out.
    const bool playlist = before.playlist != state.playlist;
    const bool categories = before.categoriesRevision != state.categoriesRevision;
    const bool guide = before.guide != state.guide;
    const bool epgPhase = before.epgPhase != state.epgPhase;
    const bool derived = before.guideDerived != state.guideDerived;
    const bool refreshing = before.epgRefreshing != state.epgRefreshing;
    const bool homeView =
        before.homeView != state.homeView || before.needsHomeViewChoice != state.needsHomeViewChoice;
    const bool completeList = before.completeListSourceId != state.completeListSourceId;
    const bool panelGuide = before.panelGuideSourceId != state.panelGuideSourceId;
    // The flags are locals and `m_announced` already holds the new state. If a receiver calls back
    // into notify(), the inner call announces just what has changed since, and this one then goes
    // on with its own signals.
    if (sources) emit sourcesChanged();
    if (unreadable) emit sourcesUnreadableChanged();
    if (selected) emit selectedSourceChanged();
    if (phase) emit phaseChanged();
    if (loadError) emit loadErrorChanged();
    if (syncNotice) emit syncNoticeChanged();
    if (playlist) emit playlistChanged();
    if (categories) emit categoriesChanged();
    if (epgPhase) emit epgPhaseChanged();
    if (guide) emit guideChanged();
    if (derived) emit guideDerivedChanged();
    if (refreshing) emit epgRefreshingChanged();
    if (homeView) emit homeViewChanged();
    if (completeList) emit completeListSourceIdChanged();
    if (panelGuide) emit panelGuideSourceIdChanged();
}

QCoro::Task<PlaylistPtr> AppController::recategorizeInBackground(PlaylistPtr playlist, XtreamCategories categories,
                                                                 std::optional<QString> snapshotPath)
{
    // The work receives its arguments and no pointer to the controller, so it can finish after the
    // controller is gone. Callers therefore test `self` or the generation when they resume.
    return PanelCategoriesRefresher::recategorizeInBackground(std::move(playlist), std::move(categories),
                                                              std::move(snapshotPath));
}
