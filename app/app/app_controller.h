#pragma once

#include <QCoro/QCoroQmlTask>
#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QUrl>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>
#include <optional>

#include "app/app/home_view_style.h"
#include "app/app/list_sync_notice.h"
#include "app/loading/playlist_phase.h"
#include "app/app/throttled_progress.h"
#include "app/loading/playlist_load_exception.h"
#include "core/device/lite_mode_setting.h"
#include "core/epg/epg_filter.h"
#include "core/epg/epg_guide.h"
#include "core/epg/epg_snapshot.h"
#include "core/lists/xtream_categories.h"
#include "core/models/playlist.h"
#include "core/snapshots/playlist_snapshot_cache.h"
#include "core/sources/playlist_source.h"
#include "core/sources/xtream_api.h"
#include "core/util/serial_task_queue.h"

class AppGuideLoader;
class AppLocalizations;
class ChannelOrganizer;
class EpgCache;
class EpgLoader;
class PlaylistLoader;
class XtreamCategoriesLoader;
class KeyValueStore;
class M3uUrlSource;
class PanelCategoriesRefresher;
class ReminderStore;
class UpdateController;
class ViewingHabitsController;
class XtreamCategoriesCache;

// What the controller is built with. A service left empty gets its do-nothing form (a memory
// store, loaders that reach no server, caches that keep nothing, a guide loader that finds no guide, reminders that hold
// nothing), so tests give only what they use.
struct AppControllerServices {
    std::shared_ptr<KeyValueStore> store;
    std::shared_ptr<PlaylistLoader> playlistLoader;
    std::shared_ptr<PlaylistSnapshotCache> snapshots;
    std::shared_ptr<EpgLoader> epgLoader;
    std::shared_ptr<EpgCache> epgCache;
    std::shared_ptr<XtreamCategoriesLoader> categoriesLoader;
    std::shared_ptr<XtreamCategoriesCache> categoriesCache;
    std::shared_ptr<ChannelOrganizer> organizer;
    std::shared_ptr<UpdateController> updates;
    // The current local time; empty: the system clock.
    std::function<QDateTime()> clock;
    bool lite = false;
    // Not a television and not lite.
    bool homeViewChoiceAllowed = true;
    // Makes the programme reminders over the store, on first use; empty: no reminders.
    std::function<std::unique_ptr<ReminderStore>(std::shared_ptr<KeyValueStore>)> makeReminders;
    // Opens a site page; empty: the system browser.
    std::function<void(const QUrl&)> openUrl;
};

// The application's state around the user's playlist sources: the stored sources, the selected
// one and its loaded playlist with phase, failure, progress, panel categories and guide. Lives
// on the UI thread; a change announces only what changed, each part of the state with its own
// signal (the minute's tick only `nowChanged()`). The guide and the panel's categories are
// loaded by two helpers it owns.
// Downloads of lists run one at a time, in call order; stale results of a load are dropped by
// comparing generation numbers. Destroying it while loads run is safe: their continuations
// find it gone and end.
class AppController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the program entry")
    Q_PROPERTY(bool hasSources READ hasSources NOTIFY sourcesChanged)
    Q_PROPERTY(bool sourcesUnreadable READ sourcesUnreadable NOTIFY sourcesUnreadableChanged)
    Q_PROPERTY(QVariantList sources READ sourcesForQml NOTIFY sourcesChanged)
    Q_PROPERTY(QString selectedSourceId READ selectedSourceId NOTIFY selectedSourceChanged)
    Q_PROPERTY(QString selectedSourceName READ selectedSourceName NOTIFY selectedSourceChanged)
    Q_PROPERTY(int phase READ phaseValue NOTIFY phaseChanged)
    Q_PROPERTY(QString phaseName READ phaseName NOTIFY phaseChanged)
    Q_PROPERTY(ThrottledProgress* loadProgress READ loadProgress CONSTANT)
    Q_PROPERTY(ViewingHabitsController* habits READ habitsObject CONSTANT)
    Q_PROPERTY(ChannelOrganizer* organizer READ organizerObject CONSTANT)
    Q_MOC_INCLUDE("app/habits/viewing_habits_controller.h")
    Q_MOC_INCLUDE("app/organize/channel_organizer.h")
    Q_PROPERTY(bool hasLoadError READ hasLoadError NOTIFY loadErrorChanged)
    Q_PROPERTY(QString loadErrorMessage READ loadErrorMessage NOTIFY loadErrorChanged)
    Q_PROPERTY(QString loadErrorFailure READ loadErrorFailure NOTIFY loadErrorChanged)
    Q_PROPERTY(bool hasSyncNotice READ hasSyncNotice NOTIFY syncNoticeChanged)
    Q_PROPERTY(QString syncNoticeMessage READ syncNoticeMessage NOTIFY syncNoticeChanged)
    Q_PROPERTY(QDateTime syncNoticeSavedAt READ syncNoticeSavedAt NOTIFY syncNoticeChanged)
    Q_PROPERTY(int entryCount READ entryCount NOTIFY playlistChanged)
    Q_PROPERTY(bool hasCategories READ hasCategories NOTIFY categoriesChanged)
    Q_PROPERTY(int epgPhase READ epgPhaseValue NOTIFY epgPhaseChanged)
    Q_PROPERTY(QString epgPhaseName READ epgPhaseName NOTIFY epgPhaseChanged)
    Q_PROPERTY(bool hasGuide READ hasGuide NOTIFY guideChanged)
    Q_PROPERTY(bool guideDerived READ guideDerived NOTIFY guideDerivedChanged)
    Q_PROPERTY(bool epgRefreshing READ epgRefreshing NOTIFY epgRefreshingChanged)
    Q_PROPERTY(int homeView READ homeViewValue NOTIFY homeViewChanged)
    Q_PROPERTY(QString homeViewName READ homeViewName NOTIFY homeViewChanged)
    Q_PROPERTY(bool needsHomeViewChoice READ needsHomeViewChoice NOTIFY homeViewChanged)
    Q_PROPERTY(bool homeViewChoiceAllowed READ homeViewChoiceAllowed CONSTANT)
    Q_PROPERTY(bool lite READ lite CONSTANT)
    Q_PROPERTY(QDateTime now READ now NOTIFY nowChanged)
    Q_PROPERTY(QString completeListSourceId READ completeListSourceId NOTIFY completeListSourceIdChanged)
    Q_PROPERTY(QString panelGuideSourceId READ panelGuideSourceId NOTIFY panelGuideSourceIdChanged)

public:
    static constexpr const char* sourcesKey = "sources";
    static constexpr const char* selectedSourceKey = "selected_source";
    static constexpr const char* updateAnnouncedKey = "update_announced";
    static constexpr int tickIntervalMs = 60'000;

    explicit AppController(AppControllerServices services, QObject* parent = nullptr);
    ~AppController() override;

    // Reads the sources and the selection, starts the tick and the selected playlist's load
    // (which goes on after this completes).
    QCoro::Task<void> init();

    // --- Sources (the add form and the settings use these; failures reach the caller) ---
    // Downloads and adds the source, or selects the stored one with the same playlist link.
    // Fails with the loader's PlaylistLoadException (or another failure) and changes nothing.
    // While the stored sources could not be read, it reads them first and adds to them, or fails
    // with SourcesUnreadableError before downloading anything.
    QCoro::Task<void> addSource(PlaylistSourcePtr source);
    // True while the stored sources could not be read: none is shown, and nothing writes them
    // (an add, an undo, a removal) until a read succeeds.
    bool sourcesUnreadable() const { return m_sourcesUnreadable; }
    // Reads the stored sources again; once read they are shown and the selected one loads.
    // True when they are known.
    QCoro::Task<bool> readSourcesAgain();
    // Downloads the changed source again and puts it in place of the one with its id.
    QCoro::Task<void> updateSource(PlaylistSourcePtr source);
    // The stored source with the same id takes the given one's name; no reload.
    QCoro::Task<void> renameSource(PlaylistSourcePtr source);
    QCoro::Task<void> selectSource(QString id);
    QCoro::Task<void> removeSource(QString id);
    // Loads the selected playlist again from the network.
    QCoro::Task<void> reload();
    QCoro::Task<void> reloadEpg();
    // Fails the running playlist download with `cancelled`.
    Q_INVOKABLE void cancelListLoad();
    Q_INVOKABLE void dismissSyncNotice();
    // The answers to the two offers of a link source.
    QCoro::Task<void> acceptCompleteList(QString id);
    QCoro::Task<void> keepBasicList(QString id);
    QCoro::Task<void> acceptPanelGuide(QString id);
    QCoro::Task<void> declinePanelGuide(QString id);
    QCoro::Task<void> setHomeView(HomeViewStyle style);
    QCoro::Task<void> markUpdateAnnounced(QString version);
    QCoro::Task<void> setLiteModeSetting(LiteModeSetting setting);

    // --- State ---
    const QList<PlaylistSourcePtr>& sources() const { return m_sources; }
    const PlaylistSourcePtr& selected() const { return m_selected; }
    PlaylistPhase phase() const { return m_phase; }
    const PlaylistPtr& playlist() const { return m_playlist; }
    const std::optional<PlaylistLoadException>& loadError() const { return m_loadError; }
    const std::optional<ListSyncNotice>& syncNotice() const { return m_syncNotice; }
    const std::optional<XtreamCategories>& categories() const { return m_categories; }
    const EpgGuidePtr& guide() const;
    EpgPhase epgPhase() const;
    bool guideDerived() const;
    bool epgRefreshing() const;
    quint64 listGeneration() const { return m_listGeneration; }
    quint64 guideGeneration() const;
    ThrottledProgress* loadProgress() const { return m_loadProgress; }
    bool lite() const { return m_lite; }
    bool homeViewChoiceAllowed() const { return m_homeViewChoiceAllowed; }

    // --- Queries ---
    QDateTime now() const;
    bool hasSources() const { return !m_sources.isEmpty(); }
    // The first stored source with the same playlist link digest.
    PlaylistSourcePtr sourceLike(const PlaylistSource& source) const;
    HomeViewStyle homeView() const;
    bool needsHomeViewChoice() const;
    Q_INVOKABLE bool updateAnnounced(const QString& version) const;
    std::shared_ptr<const M3uUrlSource> sourceOfferingCompleteList() const;
    std::shared_ptr<const M3uUrlSource> sourceOfferingPanelGuide() const;
    // The loaded playlist as the screens show it: through the organizer for a selected source.
    PlaylistPtr displayPlaylist(const AppLocalizations& l10n) const;

    ViewingHabitsController& habits() const { return *m_habits; }
    ViewingHabitsController* habitsObject() const { return m_habits.get(); }
    ChannelOrganizer* organizerObject() const { return m_organizer.get(); }
    ReminderStore& reminders();
    UpdateController* updates() const { return m_updates.get(); }
    ChannelOrganizer& organizer() const { return *m_organizer; }

    // Regroups a playlist by panel categories on a worker; with a snapshot path the snapshot is
    // rewritten and read back, so the large playlist never crosses threads twice.
    static QCoro::Task<PlaylistPtr> recategorizeInBackground(PlaylistPtr playlist,
                                                             XtreamCategories categories,
                                                             std::optional<QString> snapshotPath);

    // --- QML ---
    // Asynchronous invokables never fail: add and update resolve to {ok, message, failure},
    // the others to nothing, their failures written to the console.
    Q_INVOKABLE QCoro::QmlTask addSourceRecord(const QVariantMap& record);
    Q_INVOKABLE QCoro::QmlTask retryReadingSources();
    Q_INVOKABLE QCoro::QmlTask updateSourceRecord(const QVariantMap& record);
    Q_INVOKABLE QCoro::QmlTask renameSource(const QString& id, const QString& name);
    Q_INVOKABLE QCoro::QmlTask selectSourceLater(const QString& id);
    Q_INVOKABLE QCoro::QmlTask removeSourceLater(const QString& id);
    Q_INVOKABLE QCoro::QmlTask reloadLater();
    Q_INVOKABLE QCoro::QmlTask reloadEpgLater();
    Q_INVOKABLE QCoro::QmlTask answerCompleteList(const QString& id, bool accept);
    Q_INVOKABLE QCoro::QmlTask answerPanelGuide(const QString& id, bool accept);
    Q_INVOKABLE QCoro::QmlTask setHomeViewName(const QString& name);
    Q_INVOKABLE void openSiteLink(const QUrl& uri);

    QVariantList sourcesForQml() const;
    QString selectedSourceId() const;
    QString selectedSourceName() const;
    int phaseValue() const { return int(m_phase); }
    QString phaseName() const { return playlistPhaseName(m_phase); }
    bool hasLoadError() const { return m_loadError.has_value(); }
    QString loadErrorMessage() const;
    QString loadErrorFailure() const;
    bool hasSyncNotice() const { return m_syncNotice.has_value(); }
    QString syncNoticeMessage() const;
    QDateTime syncNoticeSavedAt() const { return m_syncNotice ? m_syncNotice->savedAt : QDateTime(); }
    int entryCount() const { return m_playlist ? int(m_playlist->channels().size()) : 0; }
    bool hasCategories() const { return m_categories.has_value(); }
    int epgPhaseValue() const { return int(epgPhase()); }
    QString epgPhaseName() const { return ::epgPhaseName(epgPhase()); }
    bool hasGuide() const { return guide() != nullptr; }
    int homeViewValue() const { return int(homeView()); }
    QString homeViewName() const { return homeViewStyleName(homeView()); }
    QString completeListSourceId() const;
    QString panelGuideSourceId() const;

signals:
    void sourcesChanged();
    void sourcesUnreadableChanged();
    void selectedSourceChanged();
    void phaseChanged();
    void loadErrorChanged();
    void syncNoticeChanged();
    // The loaded playlist is another one (a load, a regrouping by the panel's categories).
    void playlistChanged();
    void categoriesChanged();
    void epgPhaseChanged();
    // The guide is another one.
    void guideChanged();
    void guideDerivedChanged();
    void epgRefreshingChanged();
    // The home view style, or whether it still has to be chosen.
    void homeViewChanged();
    void nowChanged();
    void completeListSourceIdChanged();
    void panelGuideSourceIdChanged();
    // The programme reminders or their alerts.
    void remindersChanged();

private:
    using Self = QPointer<AppController>;

    // Announces each part of the state that differs from what was last announced.
    void notify();
    // What the properties last announced held.
    struct Announced {
        QList<PlaylistSourcePtr> sources;
        bool sourcesUnreadable = false;
        PlaylistSourcePtr selected;
        PlaylistPhase phase = PlaylistPhase::idle;
        QString loadErrorFailure;
        QString loadErrorMessage;
        bool hasSyncNotice = false;
        QString syncNoticeMessage;
        QDateTime syncNoticeSavedAt;
        PlaylistPtr playlist;
        quint64 categoriesRevision = 0;
        EpgGuidePtr guide;
        EpgPhase epgPhase = EpgPhase::idle;
        bool guideDerived = false;
        bool epgRefreshing = false;
        HomeViewStyle homeView = HomeViewStyle::enhanced;
        bool needsHomeViewChoice = false;
        QString completeListSourceId;
        QString panelGuideSourceId;
    };
    void setCategories(std::optional<XtreamCategories> categories);
    bool isCurrentList(quint64 generation) const { return m_listGeneration == generation; }

    QCoro::Task<void> persist();
    QCoro::Task<void> addNow(PlaylistSourcePtr source);
    QCoro::Task<void> updateNow(PlaylistSourcePtr source);
    // A failed add's source leaves the state again, as if it had never been added.
    void undoAdd(const PlaylistSourcePtr& source, const QString& previousSelection);

    // The playlist download shared by add, update and the selected playlist's load; with a
    // generation, progress is published only while it is current.
    QCoro::Task<PlaylistPtr> download(PlaylistSourcePtr source, std::optional<QString> snapshotPath,
                                      std::optional<XtreamCategories> categories,
                                      std::optional<quint64> generation);
    // Runs in the queue: downloads the selected playlist unless generation `g` is stale.
    QCoro::Task<void> queuedDownload(quint64 g, PlaylistSourcePtr source, std::optional<QString> snapshotPath,
                                     std::optional<XtreamCategories> categories,
                                     std::shared_ptr<PlaylistPtr> out);

    void startLoadSelected(bool refresh = false);
    // Shows the stored sources and selection as the store holds them.
    void showStoredSources();
    QCoro::Task<void> loadSelected(bool refresh);
    QCoro::Task<void> showSaved(PlaylistSourcePtr source, PlaylistSnapshot copy, quint64 g,
                                std::optional<QString> snapshotPath);
    QCoro::Task<void> changeM3uSource(QString id, std::function<M3uUrlSource(const M3uUrlSource&)> change,
                                      bool reloadList, bool reloadGuide = false);

    // The panel of a source and its playlist: the account of a panel source, else the first
    // entry with a panel's stream link.
    static QCoro::Task<std::optional<XtreamApi>> xtreamApiFor(PlaylistSourcePtr source, PlaylistPtr playlist);
    static std::optional<XtreamApi> xtreamApiFromSource(const PlaylistSource& source);

    // --- Guide and categories ---
    void resetEpg();
    void startLoadEpg(bool force = false);
    QCoro::Task<void> loadEpg(bool force);
    QCoro::Task<std::optional<XtreamCategories>> cachedCategories(XtreamApi api);
    void startRefreshCategories(quint64 g, XtreamApi api, PlaylistPtr playlist,
                                std::optional<QString> snapshotPath);

    void tick();

    // Services
    std::shared_ptr<KeyValueStore> m_store;
    std::shared_ptr<PlaylistLoader> m_playlistLoader;
    std::shared_ptr<PlaylistSnapshotCache> m_snapshots;
    std::shared_ptr<EpgCache> m_epgCache;
    std::shared_ptr<ChannelOrganizer> m_organizer;
    std::shared_ptr<UpdateController> m_updates;
    std::shared_ptr<ViewingHabitsController> m_habits;
    std::function<QDateTime()> m_clock;
    bool m_lite;
    bool m_homeViewChoiceAllowed;
    std::function<std::unique_ptr<ReminderStore>(std::shared_ptr<KeyValueStore>)> m_makeReminders;
    std::function<void(const QUrl&)> m_openUrl;

    // State
    QList<PlaylistSourcePtr> m_sources;
    bool m_sourcesUnreadable = false;
    PlaylistSourcePtr m_selected;
    PlaylistPhase m_phase = PlaylistPhase::idle;
    PlaylistPtr m_playlist;
    std::optional<PlaylistLoadException> m_loadError;
    std::optional<ListSyncNotice> m_syncNotice;
    quint64 m_listGeneration = 0;
    std::optional<XtreamCategories> m_categories;
    quint64 m_categoriesRevision = 0;
    std::shared_ptr<ReminderStore> m_reminders;
    ThrottledProgress* m_loadProgress;
    SerialTaskQueue m_queue;
    QTimer m_tick;
    Announced m_announced;
    std::unique_ptr<AppGuideLoader> m_guideLoader;
    std::unique_ptr<PanelCategoriesRefresher> m_categoriesRefresher;
};

// The stored sources: the JSON list under "sources"; unreadable records are skipped, an
// unreadable list gives none.
QList<PlaylistSourcePtr> readStoredSources(const KeyValueStore& store);
