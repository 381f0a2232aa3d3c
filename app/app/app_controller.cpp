#include "app_controller.h"

#include <QDesktopServices>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <exception>
#include <stdexcept>

#include "app/app/channel_organizer.h"
#include "app/app/guide_inputs.h"
#include "app/app/lite_mode_store.h"
#include "app/app/message_functions.h"
#include "app/app/organizer_profile_cache.h"
#include "app/app/sources_unreadable_error.h"
#include "app/app/update_controller.h"
#include "app/app/viewing_habits_controller.h"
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

namespace {

QCoro::Task<void> nothing()
{
    co_return;
}

std::invalid_argument missingSource(const char* argument, const QString& id)
{
    return std::invalid_argument(QStringLiteral("Invalid argument (%1): no existe esa lista: %2")
                                     .arg(QLatin1String(argument), id)
                                     .toStdString());
}

const QString cannotReadCopy = QStringLiteral("no se pudo leer la copia de la lista");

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
        consoleLine(what + QStringLiteral(": ") + failureText(std::current_exception()));
        co_return addOutcome(false, loadErrorMessage(PlaylistLoadFailure::interrupted));
    }
}

} // namespace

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

AppController::AppController(AppControllerServices services, QObject* parent)
    : QObject(parent), m_store(services.store ? std::move(services.store) : std::make_shared<MemoryStore>()),
      m_playlistLoader(std::move(services.playlistLoader)), m_snapshots(std::move(services.snapshots)),
      m_epgLoader(std::move(services.epgLoader)), m_epgCache(std::move(services.epgCache)),
      m_categoriesLoader(std::move(services.categoriesLoader)),
      m_categoriesCache(std::move(services.categoriesCache)), m_organizer(std::move(services.organizer)),
      m_updates(std::move(services.updates)), m_clock(std::move(services.clock)), m_lite(services.lite),
      m_homeViewChoiceAllowed(services.homeViewChoiceAllowed),
      m_makeReminders(std::move(services.makeReminders)), m_openUrl(std::move(services.openUrl)),
      m_loadProgress(new ThrottledProgress({}, this))
{
    if (!m_playlistLoader) m_playlistLoader = std::make_shared<NoPlaylistLoader>();
    if (!m_snapshots) m_snapshots = std::make_shared<NoPlaylistSnapshotCache>();
    if (!m_epgLoader) m_epgLoader = std::make_shared<NoEpgLoader>();
    if (!m_epgCache) m_epgCache = std::make_shared<NoEpgCache>();
    if (!m_categoriesLoader) m_categoriesLoader = std::make_shared<NoXtreamCategoriesLoader>();
    if (!m_categoriesCache) m_categoriesCache = std::make_shared<NoXtreamCategoriesCache>();
    if (!m_organizer)
        m_organizer =
            std::make_shared<ChannelOrganizer>(m_store, std::make_shared<NoOrganizerProfileCache>());
    m_habits = std::make_shared<ViewingHabitsController>(m_store);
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
    m_sourcesUnreadable = !m_store->valueKnown(QString::fromLatin1(sourcesKey));
    showStoredSources();
    m_tick.start();
    notify();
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
    if (!m_selected && !m_sources.isEmpty()) m_selected = m_sources.first();
    reminders().useSource(m_selected ? std::optional<QString>(m_selected->id()) : std::nullopt);
    reminders().checkReminders(now());
}

QCoro::Task<bool> AppController::readSourcesAgain()
{
    if (!m_sourcesUnreadable) co_return true;
    const Self self(this);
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
    reminders().checkReminders(now());
    notify();
}

ReminderStore& AppController::reminders()
{
    if (!m_reminders) {
        if (m_makeReminders) m_reminders = m_makeReminders(m_store);
        if (!m_reminders) m_reminders = std::make_shared<NoReminderStore>();
        connect(m_reminders.get(), &ReminderStore::changed, this, &AppController::notify);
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
    QCoro::Task<void> savingList = store->setString(QString::fromLatin1(sourcesKey), list);
    co_await std::move(savingList);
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
            if (cached) {
                QCoro::Task<PlaylistPtr> regrouping = recategorizeInBackground(playlist, *cached, path);
                shown = co_await std::move(regrouping);
            }
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        QCoro::Task<void> removing = removeSnapshotsQuietly(snapshots, source->id());
        co_await std::move(removing);
        std::rethrow_exception(failure);
    }
    if (!self) co_return;
    consoleLine(QStringLiteral("Añadir lista: cargada en %1 ms").arg(stopwatch.elapsed()));

    const QString previousSelection = m_selected ? m_selected->id() : QString();
    QList<PlaylistSourcePtr> next = m_sources;
    next.append(source);
    m_sources = next;
    m_selected = source;
    m_playlist = shown;
    m_phase = PlaylistPhase::loaded;
    m_loadError.reset();
    m_syncNotice.reset();
    m_categories = cached;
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
    if (api && !cached) startRefreshCategories(g, *api, playlist, path);
}

void AppController::undoAdd(const PlaylistSourcePtr& source, const QString& previousSelection)
{
    QList<PlaylistSourcePtr> next;
    for (const PlaylistSourcePtr& stored : std::as_const(m_sources))
        if (stored != source) next.append(stored);
    m_sources = next;
    const bool wasSelected = m_selected == source;
    if (wasSelected) {
        m_selected = nullptr;
        for (const PlaylistSourcePtr& stored : std::as_const(m_sources))
            if (stored->id() == previousSelection) m_selected = stored;
        if (!m_selected && !m_sources.isEmpty()) m_selected = m_sources.first();
        m_playlist.reset();
        m_categories.reset();
        m_loadError.reset();
        m_syncNotice.reset();
        m_phase = PlaylistPhase::idle;
        ++m_listGeneration;
        resetEpg();
    }
    notify();
    startDetached(persist(), QStringLiteral("No se pudieron guardar las listas"));
    if (wasSelected && m_selected) startLoadSelected();
}

QCoro::Task<void> AppController::updateSource(PlaylistSourcePtr source)
{
    if (!source) throw std::invalid_argument("Invalid argument (source): null");
    const Self self(this);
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

    const std::optional<QString> path = m_snapshots->pathFor(playlistCacheKey(*source));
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
    QList<PlaylistSourcePtr> next;
    for (const PlaylistSourcePtr& s : std::as_const(m_sources))
        next.append(s->id() == source->id() ? source : s);
    m_sources = next;
    m_selected = source;
    m_playlist = shown;
    m_phase = PlaylistPhase::loaded;
    m_loadError.reset();
    m_syncNotice.reset();
    m_categories = cached;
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
    if (progress && current()) progress->setValue(std::nullopt);
    if (failure) std::rethrow_exception(failure);
    co_return playlist;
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
    if (m_selected && m_selected->id() == source->id()) m_selected = source;
    QCoro::Task<void> saving = persist();
    co_await std::move(saving);
    if (self) notify();
}

QCoro::Task<void> AppController::selectSource(QString id)
{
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
    if (next.size() == m_sources.size()) co_return;
    m_sources = next;

    const QString failed = QStringLiteral("No se pudo limpiar la lista quitada");
    startDetached(m_epgCache->remove(id), failed, m_epgCache);
    startDetached(m_snapshots->remove(id), failed, m_snapshots);
    reminders();
    startDetached(m_reminders->forget(id), failed, m_reminders);
    startDetached(m_organizer->forgetSource(id), failed, m_organizer);
    startDetached(m_habits->clear(id), failed, m_habits);

    const bool wasSelected = m_selected && m_selected->id() == id;
    if (wasSelected) {
        m_selected = m_sources.isEmpty() ? nullptr : m_sources.first();
        m_playlist.reset();
        m_categories.reset();
        m_loadError.reset();
        m_syncNotice.reset();
        m_phase = PlaylistPhase::idle;
        ++m_listGeneration;
        resetEpg();
    }
    std::exception_ptr failure;
    try {
        QCoro::Task<void> saving = persist();
        co_await std::move(saving);
    } catch (...) {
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
        if (!changed && link && s->id() == id) {
            changed = std::make_shared<const M3uUrlSource>(change(*link));
            next.append(changed);
        } else {
            next.append(s);
        }
    }
    if (!changed) co_return;
    m_sources = next;
    const bool isSelected = m_selected && m_selected->id() == id;
    if (isSelected) m_selected = changed;
    QCoro::Task<void> saving = persist();
    co_await std::move(saving);
    if (!self) co_return;
    notify();
    if (!isSelected || !m_selected || m_selected->id() != id) co_return;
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
    QCoro::Task<void> changing = changeM3uSource(
        id, [](const M3uUrlSource& s) { return s.keepingBasicList(); }, false);
    co_await std::move(changing);
}

QCoro::Task<void> AppController::acceptPanelGuide(QString id)
{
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
    const Self self(this);
    const std::shared_ptr<KeyValueStore> store = m_store;
    QCoro::Task<void> saving = saveLiteModeSetting(*store, setting);
    co_await std::move(saving);
    if (self) notify();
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
    const quint64 g = ++m_listGeneration;
    const PlaylistSourcePtr source = m_selected;
    const auto current = [self, g] { return self && self->isCurrentList(g); };
    m_phase = PlaylistPhase::loading;
    m_playlist.reset();
    m_categories.reset();
    m_loadError.reset();
    m_syncNotice.reset();
    resetEpg();
    notify();

    const std::shared_ptr<PlaylistSnapshotCache> snapshots = m_snapshots;
    const QString cacheKey = playlistCacheKey(*source);
    const std::optional<QString> path = snapshots->pathFor(cacheKey);
    if (path && !refresh) {
        QElapsedTimer stopwatch;
        stopwatch.start();
        QCoro::Task<std::optional<PlaylistSnapshot>> reading = snapshots->read(cacheKey);
        const std::optional<PlaylistSnapshot> copy = co_await std::move(reading);
        if (!current()) co_return;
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
        if (const std::optional<XtreamApi> sourceApi = xtreamApiFromSource(*source)) {
            QCoro::Task<std::optional<XtreamCategories>> reading = cachedCategories(*sourceApi);
            known = co_await std::move(reading);
            if (!current()) co_return;
        }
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
        m_playlist = shown;
        m_categories = categories;
        m_phase = PlaylistPhase::loaded;
        notify();
        startLoadEpg();
        if (api && !categories) startRefreshCategories(g, *api, shown, path);
        co_return;
    } catch (const PlaylistLoadException& error) {
        failure = error;
    } catch (...) {
        consoleLine(QStringLiteral("No se pudo cargar la lista: ") + failureText(std::current_exception()));
        failure = PlaylistLoadException(PlaylistLoadFailure::interrupted);
    }

    if (!current()) co_return;
    std::optional<PlaylistSnapshot> copy;
    if (refresh && path) {
        QCoro::Task<std::optional<PlaylistSnapshot>> reading = snapshots->read(cacheKey);
        copy = co_await std::move(reading);
        if (!current()) co_return;
    }
    if (!copy || !copy->playlist) {
        m_loadError = failure;
        m_phase = PlaylistPhase::error;
        notify();
        co_return;
    }
    QCoro::Task<void> showing = showSaved(source, *copy, g, path);
    co_await std::move(showing);
    if (!current()) co_return;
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
    QCoro::Task<PlaylistPtr> downloading = download(source, snapshotPath, categories, g);
    *out = co_await std::move(downloading);
}

QCoro::Task<void> AppController::showSaved(PlaylistSourcePtr source, PlaylistSnapshot copy, quint64 g,
                                           std::optional<QString> snapshotPath)
{
    const Self self(this);
    m_playlist = copy.playlist;
    m_phase = PlaylistPhase::loaded;
    notify();
    startLoadEpg();
    // The copy was regrouped when it was written.
    QCoro::Task<std::optional<XtreamApi>> finding = xtreamApiFor(source, copy.playlist);
    const std::optional<XtreamApi> api = co_await std::move(finding);
    if (!api || !self || !isCurrentList(g)) co_return;
    QCoro::Task<std::optional<XtreamCategories>> reading = cachedCategories(*api);
    const std::optional<XtreamCategories> categories = co_await std::move(reading);
    if (!self || !isCurrentList(g)) co_return;
    if (categories) {
        m_categories = categories;
        notify();
    } else {
        startRefreshCategories(g, *api, copy.playlist, snapshotPath);
    }
}

QCoro::Task<std::optional<XtreamApi>> AppController::xtreamApiFor(PlaylistSourcePtr source,
                                                                  PlaylistPtr playlist)
{
    if (const auto* panel = dynamic_cast<const XtreamSource*>(source.get()))
        co_return XtreamApi::forSource(*panel);
    // A list without panel links is read to its end: on a worker, as it may be long.
    QCoro::Task<std::optional<XtreamApi>> scanning = runOffThread([playlist]() -> std::optional<XtreamApi> {
        for (const ChannelPtr& entry : playlist->channels())
            if (std::optional<XtreamApi> api = XtreamApi::fromStreamUrl(entry->url())) return api;
        return std::nullopt;
    });
    co_return co_await std::move(scanning);
}

std::optional<XtreamApi> AppController::xtreamApiFromSource(const PlaylistSource& source)
{
    if (const auto* panel = dynamic_cast<const XtreamSource*>(&source)) return XtreamApi::forSource(*panel);
    if (const auto* link = dynamic_cast<const M3uUrlSource*>(&source))
        return XtreamApi::fromPlaylistUri(QUrl(SourceValidation::normalizeUrl(link->url())));
    return XtreamApi::fromPlaylistUri(source.playlistUri());
}

// --- Queries ---

PlaylistSourcePtr AppController::sourceLike(const PlaylistSource& source) const
{
    const QString digest = playlistUrlDigest(source);
    for (const PlaylistSourcePtr& stored : m_sources)
        if (playlistUrlDigest(*stored) == digest) return stored;
    return nullptr;
}

HomeViewStyle AppController::homeView() const
{
    if (!m_homeViewChoiceAllowed) return HomeViewStyle::enhanced;
    return parseHomeViewStyle(m_store->getString(QString::fromLatin1(homeViewKey)))
        .value_or(HomeViewStyle::enhanced);
}

bool AppController::needsHomeViewChoice() const
{
    return m_homeViewChoiceAllowed &&
           !parseHomeViewStyle(m_store->getString(QString::fromLatin1(homeViewKey)));
}

bool AppController::updateAnnounced(const QString& version) const
{
    return m_store->getString(QString::fromLatin1(updateAnnouncedKey)) == version;
}

std::shared_ptr<const M3uUrlSource> AppController::sourceOfferingCompleteList() const
{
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
    if (sourceOfferingCompleteList() || !link->offersPanelGuide()) return nullptr;
    if (!link->guideUris(*m_playlist).isEmpty()) return nullptr;
    return link;
}

PlaylistPtr AppController::displayPlaylist(const AppLocalizations& l10n) const
{
    if (!m_playlist) return nullptr;
    if (!m_selected) return m_playlist;
    return m_organizer->apply(m_playlist, playlistCacheKey(*m_selected), m_guide, l10n, m_selected->id());
}

// --- QML ---

QVariantList AppController::sourcesForQml() const
{
    QVariantList list;
    for (const PlaylistSourcePtr& source : m_sources) {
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
        return outcomeOf(failWith(QString::fromLocal8Bit(error.what())), QStringLiteral("Añadir lista"));
    }
    return outcomeOf(addSource(source), QStringLiteral("Añadir lista"));
}

QCoro::QmlTask AppController::retryReadingSources()
{
    const Self self(this);
    return [](Self self) -> QCoro::Task<void> {
        if (!self) co_return;
        QCoro::Task<bool> reading = self->readSourcesAgain();
        co_await std::move(reading);
    }(self);
}

QCoro::QmlTask AppController::updateSourceRecord(const QVariantMap& record)
{
    PlaylistSourcePtr source;
    try {
        source = PlaylistSource::fromJson(QJsonObject::fromVariantMap(record));
    } catch (const std::exception& error) {
        return outcomeOf(failWith(QString::fromLocal8Bit(error.what())), QStringLiteral("Cambiar lista"));
    }
    return outcomeOf(updateSource(source), QStringLiteral("Cambiar lista"));
}

QCoro::QmlTask AppController::renameSource(const QString& id, const QString& name)
{
    const auto found = std::find_if(m_sources.cbegin(), m_sources.cend(),
                                    [&id](const PlaylistSourcePtr& s) { return s->id() == id; });
    if (found == m_sources.cend()) {
        consoleLine(QStringLiteral("Renombrar lista: no existe esa lista"));
        return failureLogged(nothing(), {});
    }
    QJsonObject record = (*found)->toJsonObject();
    record.insert(QStringLiteral("name"), name);
    return failureLogged(renameSource(PlaylistSource::fromJson(record)), QStringLiteral("Renombrar lista"));
}

QCoro::QmlTask AppController::selectSourceLater(const QString& id)
{
    return failureLogged(selectSource(id), QStringLiteral("Elegir lista"));
}

QCoro::QmlTask AppController::removeSourceLater(const QString& id)
{
    return failureLogged(removeSource(id), QStringLiteral("Quitar lista"));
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
    if (!style) return failureLogged(nothing(), {});
    return failureLogged(setHomeView(*style), QStringLiteral("Guardar la vista"));
}

// --- Guide and categories ---

void AppController::resetEpg()
{
    reminders().useSource(m_selected ? std::optional<QString>(m_selected->id()) : std::nullopt);
    ++m_guideGeneration;
    m_guideDerived = false;
    m_epgRefreshing = false;
    m_guide.reset();
    m_epgPhase = EpgPhase::idle;
}

void AppController::startLoadEpg(bool force)
{
    startDetached(loadEpg(force), QStringLiteral("No se pudo cargar la guía"));
}

QCoro::Task<void> AppController::reloadEpg()
{
    QCoro::Task<void> loading = loadEpg(true);
    co_await std::move(loading);
}

QCoro::Task<std::optional<EpgSnapshot>> AppController::readCachedGuide(std::shared_ptr<EpgCache> cache,
                                                                       QString sourceId, QStringList urlTexts,
                                                                       QDateTime now)
{
    std::optional<EpgSnapshot> snapshot;
    try {
        QCoro::Task<std::optional<EpgSnapshot>> reading = cache->read(sourceId);
        snapshot = co_await std::move(reading);
    } catch (...) {
        co_return std::nullopt;
    }
    if (!snapshot) co_return std::nullopt;
    if (snapshot->matches(urlTexts) && snapshot->isUsableAt(now)) co_return snapshot;
    // Saved for other links, or nothing left to show: it only takes room.
    startDetached(cache->remove(sourceId), QStringLiteral("No se pudo borrar la guía guardada"), cache);
    co_return std::nullopt;
}

QCoro::Task<void> AppController::loadEpg(bool force)
{
    if (!m_selected || !m_playlist) co_return;
    const Self self(this);
    const quint64 e = ++m_guideGeneration;
    const auto current = [self, e] { return self && self->m_guideGeneration == e; };
    const QDateTime now = this->now();
    const PlaylistSourcePtr source = m_selected;
    const PlaylistPtr playlist = m_playlist;
    const bool lite = m_lite;
    const std::shared_ptr<EpgLoader> loader = m_epgLoader;
    const std::shared_ptr<EpgCache> cache = m_epgCache;
    const GuideWindow window = guideWindowAt(now, lite);

    // The names are read on a worker over the immutable playlist and published at once.
    QCoro::Task<EpgGuidePtr> naming =
        runOffThread([playlist, window] { return guideFromChannelNames(*playlist, window); });
    const EpgGuidePtr names = co_await std::move(naming);
    if (!current()) co_return;
    const bool haveNames = names && !names->isEmpty();

    const QList<QUrl> uris = source->guideUris(*playlist);
    if (uris.isEmpty()) {
        m_guide = haveNames ? names : nullptr;
        m_guideDerived = haveNames;
        m_epgRefreshing = false;
        m_epgPhase = haveNames ? EpgPhase::ready : EpgPhase::unavailable;
        notify();
        co_return;
    }
    QStringList urlTexts;
    for (const QUrl& uri : uris)
        urlTexts.append(uri.toString());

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
            m_guideDerived = false;
            m_epgPhase = EpgPhase::ready;
            // A fetch time after now (the clock went back) counts as old.
            const auto age = cached->age(now);
            if (age >= std::chrono::milliseconds::zero() && age < std::chrono::seconds(guideFreshSeconds)) {
                m_epgRefreshing = false;
                notify();
                co_return;
            }
            keep = true;
        }
    }
    if (!keep) keep = m_guide && m_epgPhase == EpgPhase::ready;
    // Without a guide to keep, the names' events show while the first download runs (it may
    // take minutes), and stay if it fails.
    const bool namesMeanwhile = !keep && haveNames;
    if (!keep) {
        m_guide = namesMeanwhile ? names : nullptr;
        m_guideDerived = namesMeanwhile;
        m_epgPhase = namesMeanwhile ? EpgPhase::ready : EpgPhase::loading;
    }
    m_epgRefreshing = keep || namesMeanwhile;
    notify();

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
        const bool empty = !shown || shown->isEmpty();
        m_guide = empty ? nullptr : shown;
        m_guideDerived = downloaded->isEmpty() && haveNames;
        m_epgPhase = empty ? EpgPhase::unavailable : EpgPhase::ready;
        if (!downloaded->isEmpty()) {
            // The names' events are never cached: they are read again from the playlist.
            startDetached(cache->write(source->id(), EpgSnapshot(downloaded, now.toUTC(), urlTexts)),
                          QStringLiteral("No se pudo guardar la guía"), cache);
        }
    } else if (!keep && !namesMeanwhile) {
        const auto link = std::dynamic_pointer_cast<const M3uUrlSource>(source);
        m_epgPhase = link && link->usesPanelGuide(*playlist) ? EpgPhase::unavailable : EpgPhase::error;
    }
    m_epgRefreshing = false;
    notify();
}

QCoro::Task<EpgGuidePtr> AppController::mergeGuides(EpgGuidePtr first, EpgGuidePtr second)
{
    if (!second) co_return first;
    if (!first) co_return second;
    QCoro::Task<EpgGuidePtr> merging = runOffThread([first, second] { return first->merge(*second); });
    co_return co_await std::move(merging);
}

QCoro::Task<std::optional<XtreamCategories>> AppController::cachedCategories(XtreamApi api)
{
    const std::shared_ptr<XtreamCategoriesCache> cache = m_categoriesCache;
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

void AppController::startRefreshCategories(quint64 g, XtreamApi api, PlaylistPtr playlist,
                                           std::optional<QString> snapshotPath)
{
    startDetached(refreshCategories(g, std::move(api), std::move(playlist), std::move(snapshotPath)),
                  QStringLiteral("Xtream: no se pudieron pedir las categorías"));
}

QCoro::Task<void> AppController::refreshCategories(quint64 g, XtreamApi api, PlaylistPtr playlist,
                                                   std::optional<QString> snapshotPath)
{
    const Self self(this);
    const std::shared_ptr<XtreamCategoriesLoader> loader = m_categoriesLoader;
    const std::shared_ptr<XtreamCategoriesCache> cache = m_categoriesCache;
    const QDateTime nowUtc = now().toUTC();
    const QString hostKey = api.hostKey();
    QElapsedTimer stopwatch;
    stopwatch.start();

    XtreamLoadOutcome outcome;
    try {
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
    if (!self || !isCurrentList(g) || !m_playlist) co_return;

    PlaylistPtr regrouped;
    try {
        if (outcome.snapshotRewritten) {
            QCoro::Task<PlaylistPtr> reading = readPlaylistSnapshot(*snapshotPath);
            regrouped = co_await std::move(reading);
            if (!regrouped) throw std::logic_error(cannotReadCopy.toStdString());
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
    if (!self || !isCurrentList(g) || !m_playlist) co_return;
    m_playlist = regrouped;
    m_categories = outcome.categories;
    notify();
    if (!outcome.cacheWritten)
        startDetached(cache->write(hostKey, outcome.categories, nowUtc),
                      QStringLiteral("Xtream: no se guardaron las categorías"), cache);
}

QCoro::Task<PlaylistPtr> AppController::recategorizeInBackground(PlaylistPtr playlist,
                                                                 XtreamCategories categories,
                                                                 std::optional<QString> snapshotPath)
{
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
            if (!regrouped) throw std::logic_error(cannotReadCopy.toStdString());
            co_return regrouped;
        }
    }

    struct Answer {
        std::optional<QString> writtenPath;
        PlaylistPtr playlist;
    };
    QCoro::Task<Answer> regrouping = runOffThread([playlist, categories, snapshotPath]() -> Answer {
        if (snapshotPath) {
            if (auto stream = PlaylistSnapshotStream::open(*snapshotPath)) {
                for (const ChannelPtr& entry : recategorizedChannels(playlist->channels(), categories))
                    stream->add(*entry);
                const QStringList order =
                    categories.isEmpty() ? playlist->categoryOrder() : categories.order();
                if (stream->commit(playlist->attributes(), order, playlist->epgUrls(), playlist->omitted()))
                    return {*snapshotPath, nullptr};
            }
        }
        PlaylistPtr regrouped = recategorized(playlist, categories);
        regrouped->catalog();
        return {std::nullopt, regrouped};
    });
    const Answer answer = co_await std::move(regrouping);
    if (answer.writtenPath) {
        QCoro::Task<PlaylistPtr> reading = readPlaylistSnapshot(*answer.writtenPath);
        PlaylistPtr regrouped = co_await std::move(reading);
        if (!regrouped) throw std::logic_error(cannotReadCopy.toStdString());
        co_return regrouped;
    }
    co_return answer.playlist;
}
