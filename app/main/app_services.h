#pragma once

#include <QCoro/QCoroTask>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include "app/platform/app_clock.h"
#include "app/downloads/conversion_engine.h"
#include "core/update/update_public_keys.h"
#include "app/loading/http_playlist_loader.h"

class AppController;
class VastInterstitialService;
class ChannelOrganizer;
class ViewingHabitsController;
class PipCoordinator;
class DataProtection;
class DeviceCapabilities;
class DownloadController;
class RevealLauncher;
class EpgCache;
class ForcedUpdateController;
class HttpEpgLoader;
class HttpXtreamCategoriesLoader;
class KeyValueStore;
class LibraryController;
class MediaInfoController;
class MotionPolicy;
class OrganizerProfileCache;
class ParentalController;
class PlatformFolders;
class PlayerPreferences;
class PlaylistSnapshotCache;
class SaveTrackingStore;
class TvListsPairings;
class UpdateController;
class XtreamCategoriesCache;

// What the start-up takes from its caller; the defaults are the running system. Tests give
// their own folders, key store and network probe.
struct StartupOptions {
    const PlatformFolders* folders = nullptr;
    std::shared_ptr<DataProtection> protection;
    const DeviceCapabilities* device = nullptr;
    // Replaces the playlist loader's online probe (tests never touch the network).
    HttpPlaylistLoader::OnlineProbe onlineProbe;
    // The playlist loader's waits (tests shorten the slow-provider notice).
    HttpPlaylistLoader::Limits playlistLimits;
    AppClock clock;
    // Remote-control mode (the program entry's television check).
    bool television = false;
    // Replaces the converter's settings (its folder, when empty, stays "engine" under the
    // support folder): tests hide the system's ffmpeg or give a service of their own.
    std::optional<ConversionEngineSettings> converter;
    // Opens a site page; empty: the system browser (tests record the links).
    std::function<void(const QUrl&)> openUrl;
    // The update service's origin; empty: the maker's service (tests give a loopback one).
    QUrl updateOrigin;
    // Release signing keys in place of the build's (tests sign with keys of their own).
    std::optional<UpdatePublicKeys> updateKeys;
    // Replaces the application controller's start (tests give a failing one).
    std::function<QCoro::Task<void>(AppController&)> initController;
    // The program a pop-out window runs; empty: this program itself.
    QString popOutProgram;
    // Shows downloaded files instead of the desktop's file manager (tests record the calls).
    RevealLauncher* revealLauncher = nullptr;
};

// Every long-lived service of the main window, built once by the program entry in a fixed
// order and owned here for the life of the process. Screens receive them from the root view.
// A new service is one more member and one more line in openAppServices.
struct AppServices {
    AppServices();
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    QString dataDirectory;
    QString supportDirectory;
    // The platform's cache folder; empty when there is none.
    QString cacheDirectory;
    // The store every component receives (protected keys in the secrets file); closing the
    // window waits for its pending writes.
    std::shared_ptr<SaveTrackingStore> store;

    bool television = false;
    bool lite = false;
    bool homeViewChoiceAllowed = true;
    // The program a pop-out window runs; empty: this program itself.
    QString popOutProgram;
    MotionPolicy* motion = nullptr;
    // The picture-in-picture bookkeeping over this system's platform; lives with the application.
    PipCoordinator* pip = nullptr;
    AppClock clock;
    // The title bar's label ("v1.4.0 (12)"); empty when the version cannot be read.
    QString versionLabel;

    std::shared_ptr<UpdateController> updates;
    std::shared_ptr<HttpPlaylistLoader> playlistLoader;
    std::shared_ptr<PlaylistSnapshotCache> snapshots;
    std::shared_ptr<HttpEpgLoader> epgLoader;
    std::shared_ptr<EpgCache> epgCache;
    std::shared_ptr<HttpXtreamCategoriesLoader> categoriesLoader;
    std::shared_ptr<XtreamCategoriesCache> categoriesCache;
    std::shared_ptr<OrganizerProfileCache> organizerProfiles;
    std::shared_ptr<ChannelOrganizer> organizer;
    std::shared_ptr<ViewingHabitsController> habits;
    std::unique_ptr<AppController> controller;
    std::unique_ptr<LibraryController> library;
    std::unique_ptr<PlayerPreferences> preferences;
    std::shared_ptr<ConversionEngine> conversion;
    std::unique_ptr<DownloadController> downloads;
    std::unique_ptr<ParentalController> parental;
    std::unique_ptr<MediaInfoController> mediaInfo;
    std::unique_ptr<ForcedUpdateController> forcedUpdate;
    // Made once and never enabled: no ad gate is created, so nothing ever asks it for an ad.
    std::shared_ptr<VastInterstitialService> ads;
    // The phone-to-TV dialog's pairings at the build's relay.
    std::unique_ptr<TvListsPairings> tvListsPairings;
};

// The main window's start-up up to the root view, each step awaited before the next: the data
// folder and plain store, the sweep of temporary files that killed writes left behind, the
// diagnostic log, the licence notices, the protected store, the organizer's install default,
// the update controller, the television flag, lite mode, the motion policy, the loaders and
// caches, the application controller, and the controllers the screens take. The window frame
// is set up when the root view makes the window. Never fails: every step with a fallback takes
// it.
QCoro::Task<std::unique_ptr<AppServices>> openAppServices(StartupOptions options = {});
