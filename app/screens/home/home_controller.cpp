/*
 * Keeps the home screen's state: it follows the application's controllers, builds the channel
 * index and the view ids from the playlist, and owns the player, the selected entry and the update
 * snack bar. Changes call markDirty, which queues one rebuild(); that renews the index, finds the
 * chosen view again by its id and emits changed(). Coroutines that touch the home after a wait
 * hold it by QPointer and check it again. start() follows construction, and dispose() ends the
 * connections, the timers and the player, after which queued rebuilds do nothing.
 */
#include "app/screens/home/home_controller.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QQmlEngine>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include "app/app/app_controller.h"
#include "app/organize/channel_organizer.h"
#include "app/downloads/download_controller.h"
#include "app/library/library_controller.h"
#include "app/parental/parental_controller.h"
#include "app/media_info/person_photos.h"
#include "app/media_info/series_detail_loader.h"
#include "app/app/site_links.h"
#include "app/update/update_controller.h"
#include "app/habits/viewing_habits_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/player/channel_ref.h"
#include "app/player/pop_out_launcher.h"
#include "app/screens/home/home_dialogs.h"
#include "app/screens/home/home_library.h"
#include "app/screens/settings/settings_section.h"
#include "app/screens/home/home_views_model.h"
#include "core/models/library_keys.h"
#include "core/util/release_off_thread.h"
#include "core/util/start_detached.h"
#include "core/util/startup_marks.h"

using namespace std::chrono_literals;

namespace {

// The locale name goes in with the labels, so that indexFor can tell from an index which language
// it was made in.
IndexLabels homeIndexLabels(const AppLocalizations& l10n)
{
    return IndexLabels{l10n.localeName(), l10n.categoryAllChannels(), l10n.categoryAllMovies(),
                       l10n.categoryAllSeries(), l10n.categoryUncategorized()};
}

} // namespace

HomeController::HomeController(HomeServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), seriesDetails_(std::make_unique<SeriesDetailLoader>()),
      personPhotos_(std::make_unique<PersonPhotos>(PersonPhotoSettings::ofBuild()))
{
    homeLibrary_ = std::make_unique<HomeLibrary>(*this);
    views_ = std::make_unique<HomeViewsModel>(*this);
    // The default builder comes from the views model, so that model has to exist first.
    viewIdsBuilder_ = views_->viewIdsBuilder();
    // Filled in before the scroll memory below takes the clock; start() and the snack bar use it
    // too.
    if (!services_.clock) services_.clock = PlayerClock::system();
    controllerAlive_ = services_.controller;
    libraryAlive_ = services_.library;
    if (services_.dialogs) {
        // Dialogs handed in stay their owner's; only the ones made here are owned through
        // ownDialogs_. The rest of the class uses dialogs_ and need not know which case it is.
        dialogs_ = services_.dialogs;
    } else {
        ownDialogs_ = std::make_unique<HomeDialogs>();
        dialogs_ = ownDialogs_.get();
    }
    if (services_.controller) dialogs_->setOrganizer(&services_.controller->organizer());
    scrollMemory_ = std::make_unique<ScrollMemory>(services_.clock);
    selection_ = std::make_unique<SelectionRoutine>(*this, services_.pip, services_.fullscreenRoute);
    notices_ = std::make_unique<HomeNotices>(*this);
    galleryPage_ = std::make_unique<GalleryPageState>(*this);
}

HomeController::~HomeController()
{
    dispose();
}

void HomeController::start()
{
    // A second call would connect each signal twice, and a disposed home can't be started again.
    if (started_ || disposed_) return;
    started_ = true;

    // 1. The launcher's detached set.
    if (PopOutLauncher* launcher = services_.popOut) {
        // The set is noted before listening, so the first change is compared with the windows that
        // were already open.
        detachedSeen_ = launcher->detachedUrls();
        detachedConnection_ = connect(launcher, &PopOutLauncher::detachedUrlsChanged, this, [this] {
            onDetachedChanged();
            // Runs after onDetachedChanged, which may start the entry again; the rebuild then
            // announces the new detached state.
            markDirty();
        });
    }
    // 2. The player, made here.
    playerConnection_ = connect(&player(), &PlayerController::changed, this, &HomeController::onPlayerChanged);
    // 3. The update checker.
    if (UpdateController* updates = services_.controller->updates())
        updateConnection_ = connect(updates, &UpdateController::changed, this, &HomeController::onUpdateChanged);
    // 4. An update known at start is announced after the first frame.
    afterFrame([this] { onUpdateChanged(); });
    // 5. Progress every 10 s.
    QPointer<HomeController> self(this);
    progressTimer_ = services_.clock->every(progressInterval, [self] {
        if (self) self->recordProgress(false);
    });

    // The six sources of the body. Of the application controller only what a build reads: the
    // minute's tick alone rebuilds nothing (the banners and the info pane follow the time apart).
    AppController* controller = services_.controller;
    for (const auto signal : {&AppController::sourcesChanged, &AppController::selectedSourceChanged,
                              &AppController::phaseChanged, &AppController::playlistChanged,
                              &AppController::categoriesChanged, &AppController::guideChanged,
                              &AppController::homeViewChanged, &AppController::completeListSourceIdChanged,
                              &AppController::panelGuideSourceIdChanged, &AppController::remindersChanged})
        connections_ << connect(controller, signal, this, &HomeController::markDirty);
    connections_ << connect(controller, &AppController::syncNoticeChanged, notices_.get(), &HomeNotices::changed)
                 << connect(controller, &AppController::nowChanged, notices_.get(), &HomeNotices::changed)
                 << connect(controller, &AppController::nowChanged, views_.get(), &HomeViewsModel::timePassed);
    connections_ << connect(&controller->organizer(), &ChannelOrganizer::changed, this, &HomeController::markDirty)
                 << connect(&controller->habits(), &ViewingHabitsController::changed, this,
                            &HomeController::markDirty)
                 << connect(services_.library, &LibraryController::changed, this, &HomeController::markDirty)
                 << connect(services_.parental, &ParentalController::changed, this, &HomeController::markDirty);
    // Called directly, not through markDirty, so the first views are there when start() returns.
    rebuild();
}

// Ends the home once; the destructor calls it again at no cost if the owner already has. The order
// matters: progress is saved while the player still has its item, then disposed_ closes the way
// for rebuilds, and the player goes last.
void HomeController::dispose()
{
    if (disposed_) return;
    scrollMemory_->dispose();
    progressTimer_.reset();
    snackTimer_.reset();
    QObject::disconnect(updateConnection_);
    // recordProgress reads the source from the controller and writes to the library, so both have
    // to be alive still. A home never started has nothing to save.
    if (started_ && controllerAlive_ && libraryAlive_) {
        recordProgress(true);
        // Flushed after the forced record, so that the last position is part of what is written.
        startDetached(services_.library->flushProgress(), QStringLiteral("No se pudo guardar el progreso"));
    }
    // From here markDirty, rebuild and work waiting in afterFrame return without doing anything.
    disposed_ = true;
    QObject::disconnect(playerConnection_);
    QObject::disconnect(detachedConnection_);
    for (const QMetaObject::Connection& connection : std::as_const(connections_))
        QObject::disconnect(connection);
    connections_.clear();
    // The member is tested instead of calling player(), which would make a player just to dispose
    // of it.
    if (player_) player_->dispose();
}

// --- state ---

QString HomeController::tabName() const
{
    switch (tab_) {
    case Tab::live:
        return QStringLiteral("live");
    case Tab::movies:
        return QStringLiteral("movies");
    case Tab::series:
        return QStringLiteral("series");
    }
    return {};
}

// The remembered view id belongs to the tab being left, so it is dropped and the new tab starts at
// its first view. The view ids are still the old tab's until the queued rebuild runs.
void HomeController::setTab(Tab tab)
{
    tab_ = tab;
    viewIndex_ = 0;
    viewId_.reset();
    markDirty();
}

// Keeps both the position and the id: the position serves now, the id lets resolveView find the
// view after a rebuild has moved it. Nothing is rebuilt for this, so changed() is emitted at once.
// A position outside the view ids is ignored.
void HomeController::chooseView(int position)
{
    if (position < 0 || position >= viewIds_.size()) return;
    viewIndex_ = position;
    viewId_ = viewIds_.at(position);
    emit changed();
}

QCoro::Task<bool> HomeController::chooseCategory(int position)
{
    return chooseCategoryTask(QPointer<HomeController>(this), position);
}

// Static with a QPointer, because the home may be destroyed while the PIN dialog is open. Answers
// false when the position is out of range, the PIN is not granted or the home has gone.
QCoro::Task<bool> HomeController::chooseCategoryTask(QPointer<HomeController> home, int position)
{
    if (!home || home->disposed_) co_return false;
    const QList<HomeView>& views = home->views_->views();
    if (position < 0 || position >= views.size()) co_return false;
    if (views.at(position).locked) {
        // The id and the message are copied before the wait; the views they come from may be
        // replaced during it.
        const QString id = views.at(position).id();
        const QString message = home->l10n().parentalPinForCategory(views.at(position).label);
        auto asking = home->dialogs_->askForPin(*home->services_.parental, message);
        const bool granted = co_await std::move(asking);
        if (!granted || !home || home->disposed_) co_return false;
        // The unlock rebuilt the views: the category is found again by its id.
        const qsizetype found = home->viewIds_.indexOf(id);
        if (found >= 0) position = int(found);
    }
    home->chooseView(position);
    co_return true;
}

void HomeController::requestChooseCategory(int position)
{
    startDetached(chooseCategory(position), QStringLiteral("No se pudo elegir la categoría"));
}

QVariant HomeController::selectedEntry() const
{
    return selected_ ? QVariant::fromValue(ChannelRef(selected_)) : QVariant();
}

void HomeController::chooseSource(const QString& id)
{
    if (disposed_) return;
    // The source menu's entry for adding a source comes through the same call as a real id, so it
    // is caught before the id is compared or selected.
    if (id == QLatin1String("__add__")) {
        dialogs_->showAddSourceDialog(std::nullopt);
        return;
    }
    // Choosing the source already shown does nothing, which spares loading it again.
    if (id.isEmpty() || sourceId() == id) return;
    services_.controller->selectSourceLater(id);
}

void HomeController::requestEditSource()
{
    if (const std::optional<QString> id = sourceId(); id && !disposed_) dialogs_->showAddSourceDialog(*id);
}

void HomeController::setViewIdsBuilder(ViewIdsBuilder builder)
{
    // An empty builder brings back the views model's own.
    viewIdsBuilder_ = builder ? std::move(builder) : views_->viewIdsBuilder();
    markDirty();
}

void HomeController::setSelected(ChannelPtr entry)
{
    // Compares pointers, not contents: the same entry from a reloaded list counts as another one
    // and is announced.
    if (selected_ == entry) return;
    selected_ = std::move(entry);
    emit changed();
}

// --- operations ---

std::optional<QString> HomeController::sourceId() const
{
    // The controller's empty id becomes nullopt, so callers here test one thing for having no
    // source.
    const QString id = services_.controller->selectedSourceId();
    if (id.isEmpty()) return std::nullopt;
    return id;
}

bool HomeController::gallery() const
{
    // The lite build stays with the other home, whatever style the controller holds.
    return !services_.lite && services_.controller->homeView() == HomeViewStyle::enhanced;
}

bool HomeController::organizeEnabled() const
{
    return services_.controller->organizer().enabled();
}

const AppLocalizations& HomeController::l10n() const
{
    // The services may supply the texts; otherwise the application's current language is used.
    return services_.l10n ? services_.l10n() : currentL10n();
}

// Hands the player's position to the library. Live entries, a missing source and an unknown length
// are passed over, as there is no share of a length to record. The periodic timer calls it without
// force; the end of an entry, a change of home style and dispose() call it with force.
void HomeController::recordProgress(bool force)
{
    // Asks the member, not player(), so that recording never creates a player.
    if (!player_) return;
    const ChannelPtr item = player_->current();
    const std::optional<QString> source = sourceId();
    if (!item || !source || item->kind() == ContentKind::live) return;
    const PlaybackState& state = player_->playback();
    if (state.duration.count() <= 0) return;
    // Where the movie stands, not what the engine shows: after a failed seek it may show the
    // whole length, which is no progress.
    const std::chrono::milliseconds position = player_->ended() ? state.position : player_->standsAt();
    startDetached(services_.library->recordProgress(
                      *source, contentKey(*item),
                      std::chrono::duration_cast<std::chrono::microseconds>(state.duration), player_->ended(),
                      force, std::chrono::duration_cast<std::chrono::microseconds>(position)),
                  QStringLiteral("No se pudo guardar el progreso"));
}

// Gives the index for a playlist, reusing the current one while the playlist is the same object. A
// new playlist gets a new index, and the view and selection are then carried over or dropped
// depending on whether the source changed. Nothing is emitted here; rebuild() does that once the
// views are resolved.
std::shared_ptr<ChannelIndex> HomeController::indexFor(const PlaylistPtr& playlist, const AppLocalizations& l10n)
{
    // An index replaced is freed on a worker: a big list's tables take tens of milliseconds.
    if (!playlist) {
        // indexSourceId_ stays as it is, so when a list of the same source comes back it counts as
        // a reload and the view is kept.
        if (index_) releaseOffThread(std::exchange(index_, nullptr));
        return nullptr;
    }
    if (index_ && index_->playlist() == playlist) {
        // Another language labels the categories anew; nothing else changes.
        if (index_->labels().localeName != l10n.localeName())
            releaseOffThread(std::exchange(index_, ChannelIndex::create(playlist, homeIndexLabels(l10n))));
        return index_;
    }
    const std::optional<QString> source = sourceId();
    // Compared before indexSourceId_ is overwritten below. The first index is never the same
    // source, even if both ids are missing.
    const bool sameSource = indexSourceId_.has_value() && indexSourceId_ == source;
    releaseOffThread(std::exchange(index_, ChannelIndex::create(playlist, homeIndexLabels(l10n))));
    indexSourceId_ = source;
    // A reload of the same source keeps the view; another source starts at its first view.
    if (!sameSource) {
        viewIndex_ = 0;
        viewId_.reset();
    }
    if (selected_) {
        // An entry from another source, or one the reloaded list no longer has, can't stay
        // selected, and its playback stops with it.
        if (!sameSource || !index_->containsChannel(*selected_)) {
            selected_.reset();
            stopPlayerAfterFrame();
        } else if (const ChannelPtr same = index_->channelOf(contentKey(*selected_))) {
            // The same entry of the new list, so highlights and zapping follow it.
            selected_ = same;
        }
    }
    return index_;
}

// Starts the index's slow lookups in the background so that the first build doesn't wait for them.
// The library decides whether there are keys to warm; nullopt means nothing to do.
void HomeController::warmIndex(const std::shared_ptr<ChannelIndex>& index)
{
    const std::optional<QString> source = sourceId();
    if (!index || !source) return;
    std::optional<HomeLibrary::KeysToWarm> keys = homeLibrary_->keysToWarm(index, *source);
    if (!keys) return;
    // Worked out before the keys and favorites are moved into the task.
    const bool libraryShown = !keys->keys.isEmpty() || !keys->favorites.isEmpty();
    startDetached(warmIndexTask(QPointer<HomeController>(this), index, std::move(keys->keys), std::move(keys->favorites),
                                libraryShown),
                  QStringLiteral("No se pudo preparar el índice"));
}

// Takes the index as a shared pointer, so it lives until the jobs end even if the home has
// replaced it meanwhile.
QCoro::Task<void> HomeController::warmIndexTask(QPointer<HomeController> home, std::shared_ptr<ChannelIndex> index,
                                                QStringList keys, FavoriteBook favorites, bool libraryShown)
{
    // The three jobs run side by side; each one that finds something rebuilds, while this index
    // is still the shown one.
    auto rebuildIfCurrent = [home, index](bool found) {
        // A late result for a replaced index is dropped; it would only rebuild a home that doesn't
        // show it.
        if (found && home && !home->disposed_ && home->index_ == index) home->markDirty();
    };
    // QCoro tasks start when called, so both of these are under way before the favorites are
    // sorted and the prefetch begins.
    QCoro::Task<bool> shows = index->warmShows();
    QCoro::Task<bool> search = index->warmSearch();
    if (favorites.size() > ChannelIndex::prefetchOnCaller) {
        // A heavy library's favorites cost the calling thread nothing: they would go to a
        // worker anyway.
        QFuture<QStringList> sorting = QtConcurrent::run([favorites, keys = std::move(keys)]() mutable {
            return HomeLibrary::favoriteKeysToWarm(favorites, std::move(keys));
        });
        keys = co_await sorting;
    } else if (!favorites.isEmpty()) {
        keys = HomeLibrary::favoriteKeysToWarm(favorites, std::move(keys));
    }
    // Started only now because it needs the finished key list.
    QCoro::Task<bool> prefetching = index->prefetch(std::move(keys));
    rebuildIfCurrent(co_await std::move(prefetching));
    // The series lookups change only the library's rows (favorite series, episodes in progress
    // or watched) and what is said of a selected entry: without either the home stays as built,
    // rather than being built again right after it shows.
    const bool showsFound = co_await std::move(shows);
    rebuildIfCurrent(showsFound && (libraryShown || (home && home->selected_)));
    // Waited for so the task ends after its jobs; the result is not used and causes no rebuild.
    co_await std::move(search);
}

// The library key of an entry as the organizer sees it: an entry that was organized answers with
// the key of its primary entry, so its variants share one key. With the organizer off, no
// organization yet or an entry it doesn't know, the entry's own key is used.
QString HomeController::keyOf(const Channel& entry) const
{
    const ChannelOrganizer& organizer = services_.controller->organizer();
    if (organizer.enabled())
        if (const LiveOrganizationPtr organized = organizer.organization())
            if (const LiveEntryPtr organizedEntry = organized->entryOf(entry))
                return contentKey(*organizedEntry->primary());
    return contentKey(entry);
}

std::optional<WatchProgress> HomeController::progressOf(const Channel& entry) const
{
    const std::optional<QString> source = sourceId();
    if (!source || entry.kind() == ContentKind::live) return std::nullopt;
    return services_.library->progressOf(*source, contentKey(entry));
}

// Starts three seconds before the saved position to give some context: 65 s resumes at 62 s, while
// 2 s would give -1 s and so starts at 0. Entries without progress, or not in progress, start at 0
// as well.
std::chrono::milliseconds HomeController::resumePoint(const Channel& entry) const
{
    const std::optional<WatchProgress> progress = progressOf(entry);
    if (!progress || !progress->isInProgress()) return 0ms;
    const auto point = std::chrono::duration_cast<std::chrono::milliseconds>(progress->position) - 3s;
    return point.count() > 0 ? point : 0ms;
}

const QSet<QString>& HomeController::detached() const
{
    // A static empty set, because the method returns a reference and there is no launcher to refer
    // to.
    static const QSet<QString> none;
    return services_.popOut ? services_.popOut->detachedUrls() : none;
}

bool HomeController::isDetached(const Channel* entry) const
{
    // Detached windows are matched by stream url, so two entries with the same url count as
    // detached together.
    return entry && detached().contains(entry->url());
}

QCoro::Task<void> HomeController::toggleParentalLock()
{
    ParentalController& parental = *services_.parental;
    // Locking needs no PIN; only unlocking asks for it. Either way the home learns of the new
    // state through ParentalController::changed, not from the answer here.
    if (!parental.locked()) {
        parental.lock();
        co_return;
    }
    QPointer<HomeController> self(this);
    auto asking = dialogs_->askForPin(parental, l10n().parentalPinForAdultContent());
    co_await std::move(asking);
    Q_UNUSED(self);
}

QCoro::Task<void> HomeController::openDownloads()
{
    if (!services_.downloads) co_return;
    auto showing = dialogs_->showDownloadsDialog(*services_.downloads);
    co_await std::move(showing);
}

void HomeController::requestToggleParentalLock()
{
    startDetached(toggleParentalLock(), QStringLiteral("No se pudo cambiar el bloqueo parental"));
}

void HomeController::requestOpenDownloads()
{
    startDetached(openDownloads(), QStringLiteral("No se pudieron abrir las descargas"));
}

// Makes the player on first use and returns the same one afterwards. A supplied factory goes
// first; without one, or if it returns null, a player is built from the services' options, whose
// preferences and lite flag are replaced by the home's.
PlayerController& HomeController::player()
{
    if (!player_ && services_.makePlayer) player_ = services_.makePlayer();
    if (!player_) {
        PlayerControllerOptions options = services_.playerOptions;
        options.preferences = services_.preferences;
        options.lite = services_.lite;
        if (!options.clock) options.clock = services_.clock;
        player_ = std::make_unique<PlayerController>(services_.engineFactory, std::move(options));
    }
    // The player has no QObject parent, so without this the QML engine could take ownership when
    // it is handed over and delete it under player_.
    QQmlEngine::setObjectOwnership(player_.get(), QQmlEngine::CppOwnership);
    return *player_;
}

SelectionRoutine* HomeController::selectionObject() const
{
    // Same reason as for the player: a unique_ptr owns the object, and QML must not collect it.
    // The getters below do likewise.
    QQmlEngine::setObjectOwnership(selection_.get(), QQmlEngine::CppOwnership);
    return selection_.get();
}

ScrollMemory* HomeController::scrollMemoryObject() const
{
    QQmlEngine::setObjectOwnership(scrollMemory_.get(), QQmlEngine::CppOwnership);
    return scrollMemory_.get();
}

HomeViewsModel* HomeController::viewsObject() const
{
    return views_.get();
}

HomeNotices* HomeController::noticesObject() const
{
    QQmlEngine::setObjectOwnership(notices_.get(), QQmlEngine::CppOwnership);
    return notices_.get();
}

GalleryPageState* HomeController::galleryPageObject() const
{
    QQmlEngine::setObjectOwnership(galleryPage_.get(), QQmlEngine::CppOwnership);
    return galleryPage_.get();
}

HomeDialogs* HomeController::dialogsObject() const
{
    QQmlEngine::setObjectOwnership(dialogs_, QQmlEngine::CppOwnership);
    return dialogs_;
}

// --- listeners ---

void HomeController::onPlayerChanged()
{
    const bool ended = player_ && player_->ended();
    // Once per end, not on every notification while ended.
    if (ended && !playerEnded_) recordProgress(true);
    // Falls back to false once something plays again, so the next end is recorded too.
    playerEnded_ = ended;
}

// Finds the windows that closed since the last change: with {a, b} seen and {b} now, closed is
// {a}. If the selected entry is among them, it plays here again from its resume point.
void HomeController::onDetachedChanged()
{
    if (disposed_ || !services_.popOut) return;
    const QSet<QString> current = services_.popOut->detachedUrls();
    const QSet<QString> closed = detachedSeen_ - current;
    // Updated before the returns below, otherwise a closed window would be found again at the next
    // change.
    detachedSeen_ = current;
    if (!selected_ || !closed.contains(selected_->url())) return;
    // Back from its window: the entry plays here again, unless the lock now hides it.
    if (services_.parental->restrictsChannel(*selected_)) return;
    startDetached(player().play(selected_, resumePoint(*selected_)), QStringLiteral("No se pudo reproducir"));
}

// Shows the snack bar for an available update. It is reached both from the update checker's signal
// and from the deferred call in start(), so a version already announced is passed over.
void HomeController::onUpdateChanged()
{
    if (disposed_) return;
    UpdateController* updates = services_.controller->updates();
    if (!updates || updates->status() != UpdateController::Status::available) return;
    const QString version = updates->latestVersion();
    if (version.isEmpty() || services_.controller->updateAnnounced(version)) return;
    startDetached(announceTask(QPointer<HomeController>(this), version),
                  QStringLiteral("No se pudo anunciar la versión"));
    // Without a release for this platform in a manifest read during this run, the site's
    // download page is the way; otherwise the update is offered here.
    snackInstalls_ = updates->installable();
    snackVersion_ = version;
    snackText_ = l10n().settingsUpdatesAvailable(version);
    snackActionText_ = snackInstalls_ ? l10n().settingsUpdatesInstall() : l10n().settingsUpdatesDownload();
    snackVisible_ = true;
    QPointer<HomeController> self(this);
    // Replaces the handle of an earlier snack's timer, so the new text gets its full time.
    snackTimer_ = services_.clock->once(snackDuration, [self] {
        if (self) self->dismissSnack();
    });
    emit snackChanged();
}

QCoro::Task<void> HomeController::announceTask(QPointer<HomeController> home, QString version)
{
    if (!home) co_return;
    auto marking = home->services_.controller->markUpdateAnnounced(version);
    co_await std::move(marking);
}

// Installs the update or opens the download page, as decided when the snack was shown. With no
// about section among the settings, the updateNow service does the install, if there is one.
void HomeController::triggerSnackAction()
{
    const bool installs = snackInstalls_;
    dismissSnack();
    if (!installs) {
        services_.controller->openSiteLink(SiteLinks::download());
        return;
    }
    // The about section installs it once the settings offer that section.
    if (visibleSettingsSections().contains(SettingsSection::about))
        dialogs_->showSettingsDialog(settingsSectionName(SettingsSection::about));
    else if (services_.updateNow)
        services_.updateNow();
}

void HomeController::dismissSnack()
{
    snackTimer_.reset();
    // Emits only when something was showing, so a timer and a tap can both end here.
    if (!snackVisible_) return;
    snackVisible_ = false;
    emit snackChanged();
}

// Notices a change of home style during a rebuild. The first call just remembers the style; a
// later different one queues the switch once, because homeViewSeen_ is then already the new style.
void HomeController::watchHomeView()
{
    const HomeViewStyle style = services_.controller->homeView();
    if (homeViewSeen_ && *homeViewSeen_ != style) {
        QPointer<HomeController> self(this);
        afterFrame([self] {
            startDetached(switchHomeViewTask(self), QStringLiteral("No se pudo cambiar la vista de inicio"));
        });
    }
    homeViewSeen_ = style;
}

QCoro::Task<void> HomeController::switchHomeViewTask(QPointer<HomeController> home)
{
    if (!home || home->disposed_) co_return;
    emit home->fullscreenCloseRequested();
    // Saved before the stop, while the player still has its item and position.
    home->recordProgress(true);
    auto stopping = home->player().stop();
    co_await std::move(stopping);
    // The home may have been destroyed or disposed during the stop.
    if (!home || home->disposed_) co_return;
    home->selected_.reset();
    home->markDirty();
}

// Puts the stop off because indexFor calls it in the middle of a rebuild; the player's signals
// then arrive after the home is consistent again. The pointer needs no check inside, as afterFrame
// makes it.
void HomeController::stopPlayerAfterFrame()
{
    QPointer<HomeController> self(this);
    afterFrame([self] {
        startDetached(self->player().stop(), QStringLiteral("No se pudo detener el reproductor"));
    });
}

// --- rebuilding ---

void HomeController::markDirty()
{
    if (disposed_ || dirty_) return;
    dirty_ = true;
    QMetaObject::invokeMethod(this, &HomeController::rebuild, Qt::QueuedConnection);
}

// Runs the work from a zero timer, on a later turn of the event loop and never inside the call. It
// is dropped if the home is destroyed or disposed by then.
void HomeController::afterFrame(std::function<void()> work)
{
    QPointer<HomeController> self(this);
    QTimer::singleShot(0, this, [self, work = std::move(work)] {
        if (self && !self->disposed_) work();
    });
}

// Builds the home in a fixed order: the index first, then the view ids made from it, then the
// chosen position among them, and changed() last so that listeners see the three agree.
void HomeController::rebuild()
{
    // Cleared first, so a change made during this build queues another instead of being lost.
    dirty_ = false;
    if (disposed_) return;
    ++rebuildCount_;
    emit rebuilding();
    watchHomeView();
    const AppLocalizations& texts = l10n();
    const PlaylistPtr playlist = services_.controller->displayPlaylist(texts);
    if (playlist) startupMark("home-build-start");
    const std::shared_ptr<ChannelIndex> index = indexFor(playlist, texts);
    // The index may be null while no playlist is there; the home then has no views.
    viewIds_ = index ? viewIdsBuilder_(*this, *index) : QStringList();
    if (index) warmIndex(index);
    resolveView();
    emit changed();
    if (index) startupMark("home-built");
}

// Brings the chosen view's position in line with the new ids. With c chosen, ids a, b, c give 2
// and ids a, c give 1; without c the first view shows.
void HomeController::resolveView()
{
    // The id is kept while there are no views, so the same view is found when the list returns.
    if (viewIds_.isEmpty()) return;
    if (!viewId_) return;
    const qsizetype found = viewIds_.indexOf(*viewId_);
    // viewId_ is left alone even when not found, so a view that is missing for one build is chosen
    // again once it is back.
    viewIndex_ = found >= 0 ? int(found) : 0;
}
