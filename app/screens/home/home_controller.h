#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "app/app/home_view_style.h"
#include "app/player/player_controller.h"
#include "app/screens/home/gallery_page_state.h"
#include "app/screens/home/home_notices.h"
#include "app/screens/home/scroll_memory.h"
#include "app/screens/home/selection_routine.h"
#include "core/library/favorite_book.h"
#include "core/library/watch_progress.h"
#include "core/lists/channel_index.h"
#include "core/models/channel.h"
#include "core/models/playlist.h"

class AppController;
class AppLocalizations;
class DownloadController;
class HomeDialogs;
Q_MOC_INCLUDE("app/screens/home/home_dialogs.h")
class HomeLibrary;
Q_MOC_INCLUDE("app/screens/home/home_library.h")
class HomeViewsModel;
Q_MOC_INCLUDE("app/screens/home/home_views_model.h")
class LibraryController;
class MediaInfoController;
class ParentalController;
class PipCoordinator;
class PersonPhotos;
class PlayerPreferences;
class PopOutLauncher;
class SeriesDetailLoader;

// What the home screen is given: the controllers that live for the whole process, and the seams
// tests replace (engines, the clock of the player and of the home's own timers, the dialogs).
struct HomeServices {
    AppController* controller = nullptr;
    LibraryController* library = nullptr;
    ParentalController* parental = nullptr;
    MediaInfoController* mediaInfo = nullptr;
    DownloadController* downloads = nullptr; // none: no downloads button
    PlayerPreferences* preferences = nullptr;
    PopOutLauncher* popOut = nullptr;
    HomeDialogs* dialogs = nullptr;          // none: the home's own, which answer as today's program
    PipCoordinator* pip = nullptr;           // none: the process's
    // The fullscreen player route; none: the program has none yet, so nothing opens.
    PlayerFullscreenRoute fullscreenRoute;
    bool lite = false;
    // Makes the home's player: the program's is createPlatformPlayer's (display kept awake,
    // picture-in-picture watch). None: a bare controller over engineFactory and playerOptions.
    std::function<std::unique_ptr<PlayerController>()> makePlayer;
    EngineFactory engineFactory;
    // The player's options; preferences, lite and the clock above are filled in.
    PlayerControllerOptions playerOptions;
    // Time of the player and of the home's timers (progress every 10 s, the snack bar's 12 s).
    std::shared_ptr<PlayerClock> clock;
    // The active text catalogue; none: the process's interface language.
    std::function<const AppLocalizations&()> l10n;
    // Installs a newer version, used while the settings offer no about section to do it.
    std::function<void()> updateNow;
};

// The state the home screens share, whichever view shows it: tab, view, selection, zap list, the
// cached channel index of the shown playlist, the player it owns, and the update announcement.
// It listens to the application controller, its organizer and viewing habits, the pop-out
// launcher, the library and the parental control; every notification marks the state dirty and
// one queued rebuild per event-loop turn runs the build steps. Work that must not run inside a
// build (a dialog, stopping the player) runs after the frame, through a queued call tied to this
// object's life. Element keys carry stream addresses: never log them.
class HomeController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the root view for the home screen")
    Q_PROPERTY(int tab READ tabValue WRITE setTabValue NOTIFY changed)
    Q_PROPERTY(QString tabName READ tabName NOTIFY changed)
    Q_PROPERTY(int viewIndex READ viewIndex NOTIFY changed)
    Q_PROPERTY(QString viewId READ viewIdText NOTIFY changed)
    Q_PROPERTY(QStringList viewIds READ viewIds NOTIFY changed)
    Q_PROPERTY(bool hasIndex READ hasIndex NOTIFY changed)
    Q_PROPERTY(bool gallery READ gallery NOTIFY changed)
    Q_PROPERTY(QString sourceId READ sourceIdText NOTIFY changed)
    Q_PROPERTY(bool hasSelected READ hasSelected NOTIFY changed)
    Q_PROPERTY(QString selectedName READ selectedName NOTIFY changed)
    // The selected entry as QML holds it (a channelRef), and whether it plays in a pop-out window.
    Q_PROPERTY(QVariant selectedEntry READ selectedEntry NOTIFY changed)
    Q_PROPERTY(bool selectedDetached READ selectedDetached NOTIFY changed)
    Q_PROPERTY(bool lite READ lite CONSTANT)
    Q_PROPERTY(bool organizeEnabled READ organizeEnabled NOTIFY changed)
    Q_PROPERTY(bool hasDownloads READ hasDownloads CONSTANT)
    Q_PROPERTY(PlayerController* player READ playerObject CONSTANT)
    Q_PROPERTY(HomeDialogs* dialogs READ dialogsObject CONSTANT)
    Q_PROPERTY(SelectionRoutine* selection READ selectionObject CONSTANT)
    Q_PROPERTY(ScrollMemory* scrollMemory READ scrollMemoryObject CONSTANT)
    Q_PROPERTY(HomeViewsModel* views READ viewsObject CONSTANT)
    Q_PROPERTY(HomeLibrary* homeLibrary READ homeLibraryObject CONSTANT)
    Q_PROPERTY(HomeNotices* notices READ noticesObject CONSTANT)
    Q_PROPERTY(GalleryPageState* galleryPage READ galleryPageObject CONSTANT)
    Q_PROPERTY(bool snackVisible READ snackVisible NOTIFY snackChanged)
    Q_PROPERTY(QString snackText READ snackText NOTIFY snackChanged)
    Q_PROPERTY(QString snackActionText READ snackActionText NOTIFY snackChanged)
    Q_PROPERTY(QString snackVersion READ snackVersion NOTIFY snackChanged)
    Q_PROPERTY(bool snackInstalls READ snackInstalls NOTIFY snackChanged)

public:
    enum class Tab { live, movies, series };
    Q_ENUM(Tab)

    static constexpr std::chrono::milliseconds progressInterval{10000};
    static constexpr std::chrono::milliseconds snackDuration{12000};

    // Builds the views' ids of the current tab from an index; by default the views model's.
    using ViewIdsBuilder = std::function<QStringList(const HomeController&, const ChannelIndex&)>;

    explicit HomeController(HomeServices services, QObject* parent = nullptr);
    ~HomeController() override;

    // Inserting the state: listeners, the announcement after the first frame, the progress timer.
    void start();
    // Disposal in order; the controller is not used afterwards. The destructor runs it too.
    Q_INVOKABLE void dispose();
    bool disposed() const { return disposed_; }

    // --- state ---
    Tab tab() const { return tab_; }
    int tabValue() const { return int(tab_); }
    QString tabName() const;
    // Another tab starts at its first view.
    void setTab(Tab tab);
    void setTabValue(int tab) { setTab(Tab(qBound(0, tab, 2))); }
    int viewIndex() const { return viewIndex_; }
    const std::optional<QString>& viewId() const { return viewId_; }
    QString viewIdText() const { return viewId_.value_or(QString()); }
    // The view at a position of the current list becomes the selected one.
    Q_INVOKABLE void chooseView(int position);
    // A category chosen in the classic sidebar or the gallery: a locked one asks for the PIN
    // first, and keeps the current view when it is refused. True when the view was chosen.
    QCoro::Task<bool> chooseCategory(int position);
    Q_INVOKABLE void requestChooseCategory(int position);
    const QStringList& viewIds() const { return viewIds_; }
    void setViewIdsBuilder(ViewIdsBuilder builder);
    // The views of the current tab and their lists.
    HomeViewsModel& views() const { return *views_; }
    HomeViewsModel* viewsObject() const;
    // What the lists, preview and player ask of the source's library per entry.
    HomeLibrary& homeLibrary() const { return *homeLibrary_; }
    HomeLibrary* homeLibraryObject() const { return homeLibrary_.get(); }

    const ChannelPtr& selected() const { return selected_; }
    void setSelected(ChannelPtr entry);
    bool hasSelected() const { return selected_ != nullptr; }
    QString selectedName() const { return selected_ ? selected_->name() : QString(); }
    QVariant selectedEntry() const;
    bool selectedDetached() const { return isDetached(selected_.get()); }
    const std::optional<QList<ChannelPtr>>& zapList() const { return zapList_; }
    void setZapList(std::optional<QList<ChannelPtr>> list) { zapList_ = std::move(list); }
    QSet<QString>& triedSources() { return triedSources_; }
    bool fullscreenOpen() const { return fullscreenOpen_; }
    void setFullscreenOpen(bool open) { fullscreenOpen_ = open; }

    const std::shared_ptr<ChannelIndex>& index() const { return index_; }
    bool hasIndex() const { return index_ != nullptr; }
    const std::optional<QString>& indexSourceId() const { return indexSourceId_; }

    // Flags of the one-time questions.
    QSet<QString>& askedCompleteList() { return askedCompleteList_; }
    QSet<QString>& askedPanelGuide() { return askedPanelGuide_; }
    bool reminderOpen = false;
    bool askingHomeView = false;
    // The gallery's page flags and the moves between its pages.
    GalleryPageState& galleryPage() const { return *galleryPage_; }
    GalleryPageState* galleryPageObject() const;

    // --- operations the views call ---
    // The selected source's id, or none.
    std::optional<QString> sourceId() const;
    QString sourceIdText() const { return sourceId().value_or(QString()); }
    // The gallery shows unless in lite mode or the classic view is chosen.
    bool gallery() const;
    void recordProgress(bool force = false);
    std::shared_ptr<ChannelIndex> indexFor(const PlaylistPtr& playlist, const AppLocalizations& l10n);
    void warmIndex(const std::shared_ptr<ChannelIndex>& index);
    // The content key of the entry's organized primary copy while organized, else its own.
    QString keyOf(const Channel& entry) const;
    std::optional<WatchProgress> progressOf(const Channel& entry) const;
    // The saved position minus 3 s of a movie or episode in progress; zero otherwise.
    std::chrono::milliseconds resumePoint(const Channel& entry) const;
    bool isDetached(const Channel* entry) const;
    const QSet<QString>& detached() const;
    QCoro::Task<void> toggleParentalLock();
    QCoro::Task<void> openDownloads();
    Q_INVOKABLE void requestToggleParentalLock();
    Q_INVOKABLE void requestOpenDownloads();
    // The playlist picker's choice: a source's id, or "__add__" for the add-playlist form.
    Q_INVOKABLE void chooseSource(const QString& id);
    // The add-playlist form in edit mode for the selected source.
    Q_INVOKABLE void requestEditSource();

    PlayerController& player();
    PlayerController* playerObject() { return &player(); }
    SelectionRoutine& selection() const { return *selection_; }
    SelectionRoutine* selectionObject() const;
    ScrollMemory& scrollMemory() const { return *scrollMemory_; }
    ScrollMemory* scrollMemoryObject() const;
    HomeNotices& notices() const { return *notices_; }
    HomeNotices* noticesObject() const;
    bool lite() const { return services_.lite; }
    HomeDialogs& dialogs() const { return *dialogs_; }
    HomeDialogs* dialogsObject() const;
    SeriesDetailLoader& seriesDetails() const { return *seriesDetails_; }
    PersonPhotos& personPhotos() const { return *personPhotos_; }
    AppController& controller() const { return *services_.controller; }
    LibraryController& library() const { return *services_.library; }
    ParentalController& parental() const { return *services_.parental; }
    MediaInfoController* mediaInfo() const { return services_.mediaInfo; }
    DownloadController* downloads() const { return services_.downloads; }
    bool hasDownloads() const { return services_.downloads != nullptr; }
    PopOutLauncher* popOut() const { return services_.popOut; }
    bool organizeEnabled() const;
    const AppLocalizations& l10n() const;

    // --- rebuilding ---
    // Schedules one rebuild on the next event-loop turn (several calls, one rebuild).
    Q_INVOKABLE void markDirty();
    // The interface language changed.
    Q_INVOKABLE void languageChanged() { markDirty(); }
    // Runs the build steps now.
    void rebuild();
    int rebuildCount() const { return rebuildCount_; }
    // Runs `work` after the current frame, unless the controller is gone or disposed by then.
    void afterFrame(std::function<void()> work);

    // --- the update announcement ---
    bool snackVisible() const { return snackVisible_; }
    const QString& snackText() const { return snackText_; }
    const QString& snackActionText() const { return snackActionText_; }
    const QString& snackVersion() const { return snackVersion_; }
    // True when the action is "Update now", false for "Download".
    bool snackInstalls() const { return snackInstalls_; }
    Q_INVOKABLE void triggerSnackAction();
    Q_INVOKABLE void dismissSnack();

signals:
    void changed();
    // At the start of every rebuild, before the playlist is read: the one-time checks hook here.
    void rebuilding();
    void snackChanged();
    // The fullscreen player route the home opened must close (the view style changed).
    void fullscreenCloseRequested();

private:
    void onPlayerChanged();
    void onDetachedChanged();
    void onUpdateChanged();
    void watchHomeView();
    void resolveView();
    void stopPlayerAfterFrame();
    static QCoro::Task<void> warmIndexTask(QPointer<HomeController> home, std::shared_ptr<ChannelIndex> index,
                                           QStringList keys, FavoriteBook favorites, bool libraryShown);
    static QCoro::Task<bool> chooseCategoryTask(QPointer<HomeController> home, int position);
    static QCoro::Task<void> switchHomeViewTask(QPointer<HomeController> home);
    static QCoro::Task<void> announceTask(QPointer<HomeController> home, QString version);

    HomeServices services_;
    // At the program's exit the window may outlive the services: disposal then skips what is gone.
    QPointer<AppController> controllerAlive_;
    QPointer<LibraryController> libraryAlive_;
    std::unique_ptr<HomeDialogs> ownDialogs_;
    HomeDialogs* dialogs_ = nullptr;
    std::unique_ptr<SeriesDetailLoader> seriesDetails_;
    std::unique_ptr<PersonPhotos> personPhotos_;
    ViewIdsBuilder viewIdsBuilder_;

    Tab tab_ = Tab::live;
    int viewIndex_ = 0;
    std::optional<QString> viewId_;
    QStringList viewIds_;
    ChannelPtr selected_;
    std::shared_ptr<ChannelIndex> index_;
    std::optional<QString> indexSourceId_;
    std::unique_ptr<PlayerController> player_;
    std::unique_ptr<ScrollMemory> scrollMemory_;
    std::unique_ptr<SelectionRoutine> selection_;
    std::unique_ptr<HomeNotices> notices_;
    std::unique_ptr<GalleryPageState> galleryPage_;
    QSet<QString> askedCompleteList_;
    QSet<QString> askedPanelGuide_;
    QSet<QString> detachedSeen_;
    std::unique_ptr<PlayerTimer> progressTimer_;
    bool playerEnded_ = false;
    std::optional<QList<ChannelPtr>> zapList_;
    QSet<QString> triedSources_;
    std::optional<HomeViewStyle> homeViewSeen_;
    bool fullscreenOpen_ = false;

    bool started_ = false;
    bool disposed_ = false;
    bool dirty_ = false;
    int rebuildCount_ = 0;
    QList<QMetaObject::Connection> connections_;
    QMetaObject::Connection playerConnection_;
    QMetaObject::Connection detachedConnection_;
    QMetaObject::Connection updateConnection_;

    bool snackVisible_ = false;
    QString snackText_;
    QString snackActionText_;
    QString snackVersion_;
    bool snackInstalls_ = false;
    std::unique_ptr<PlayerTimer> snackTimer_;
    // Last, so it goes before the player and the rest it reads.
    std::unique_ptr<HomeLibrary> homeLibrary_;
    std::unique_ptr<HomeViewsModel> views_;
};
