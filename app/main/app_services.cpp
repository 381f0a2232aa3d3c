#include "app/main/app_services.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "app/ads/ad_tag_template.h"
#include "app/ads/vast_interstitial_service.h"
#include "app/app/app_controller.h"
#include "app/l10n/app_version_text.h"
#include "app/app/bundled_licenses.h"
#include "app/habits/viewing_habits_controller.h"
#include "app/tv_lists/tv_lists_pairings.h"
#include "app/organize/channel_organizer.h"
#include "app/downloads/download_controller.h"
#include "app/update/forced_update_controller.h"
#include "app/guide/guide_prefs.h"
#include "app/library/library_controller.h"
#include "app/device/lite_mode_startup.h"
#include "app/media_info/media_info_controller.h"
#include "app/device/motion_policy.h"
#include "app/parental/parental_controller.h"
#include "app/update/update_controller.h"
#include "app/update/update_settings.h"
#include "app/diagnostics/diagnostic_log.h"
#include "app/loading/http_epg_loader.h"
#include "app/loading/http_xtream_categories_loader.h"
#include "app/main/cache_factories.h"
#include "app/platform/data_protection.h"
#include "app/platform/device_capabilities.h"
#include "app/platform/platform_folders.h"
#include "app/platform/reveal_in_folder.h"
#include "app/player/pip/pip_coordinator.h"
#include "app/player/player_preferences.h"
#include "app/stores/app_data.h"
#include "app/loading/orphan_file_sweep.h"
#include "app/stores/save_tracking_store.h"
#include "app/stores/secure_key_value_store.h"
#include "app/tv/television_scope.h"
#include "core/update/app_version.h"
#include "core/update/update_public_keys.h"
#include "core/util/console_log.h"
#include "core/util/service_host.h"
#include "core/util/start_detached.h"
#include "core/util/url_redaction.h"

AppServices::AppServices() = default;
AppServices::~AppServices() = default;

namespace {

UpdateSettings updateSettings(const QString& cacheDirectory)
{
    UpdateSettings settings;
    settings.cacheFolder = CacheFactories::subFolder(cacheDirectory, QStringLiteral("updates"));
    settings.destinationFolder = QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
    settings.reveal = [](const QString& path) {
        // Shown without waiting: the file manager answers when it likes.
        startDetached(revealInFolder(path), QStringLiteral("No se pudo mostrar el archivo"));
    };
    return settings;
}

const QString conversionEngineFolderName = QStringLiteral("engine");

// Every folder the program writes: the cache folder whole; the data, support and settings
// folders and the converter's folder on their own level.
SweptFolders sweptFolders(const AppData& data, const QString& cacheDirectory, const QString& configDirectory)
{
    SweptFolders folders;
    if (!cacheDirectory.isEmpty()) folders.trees = {cacheDirectory};
    folders.folders = {data.directory};
    if (data.supportDirectory != data.directory) folders.folders.append(data.supportDirectory);
    folders.folders.append(QDir(data.supportDirectory).filePath(conversionEngineFolderName));
    if (!configDirectory.isEmpty()) folders.folders.append(configDirectory);
    return folders;
}

} // namespace

QCoro::Task<std::unique_ptr<AppServices>> openAppServices(StartupOptions options)
{
    const PlatformFolders& folders = options.folders ? *options.folders : systemFolders();
    const DeviceCapabilities& device = options.device ? *options.device : systemDeviceCapabilities();
    auto services = std::make_unique<AppServices>();

    // The data folder and the plain store.
    QCoro::Task<AppData> opening = AppData::open(folders);
    AppData data = co_await std::move(opening);
    services->dataDirectory = data.directory;
    services->supportDirectory = data.supportDirectory;
    services->cacheDirectory = appCacheDirectory(folders);

    // Temporary files left behind by writes the program was killed in. The walk runs on a
    // worker; it is awaited so that no writer of ours starts meanwhile (a live writer's file is
    // too fresh to go anyway).
    QCoro::Task<void> sweeping =
        failureLogged(sweepOrphanFiles(sweptFolders(data, services->cacheDirectory, folders.userConfig())),
                      QStringLiteral("No se pudieron borrar los archivos temporales"));
    co_await std::move(sweeping);

    // The diagnostic log, with "?" for a version that cannot be read.
    diagnosticLog = DiagnosticLog::open(data.directory, loadVersionLabel().value_or(QString()));

    // The licence page's notices of the media engine and the converter.
    if (LicenseRegistry::instance().collectorCount() == 0) registerBundledLicenses();

    // Every later component gets the store that keeps the protected keys in the secrets file.
    QCoro::Task<std::shared_ptr<KeyValueStore>> protecting = openAppStore(
        data.store, data.directory, options.protection ? options.protection : systemDataProtection(),
        [](const QString& line) { diagnosticLog.write(line); });
    services->store = std::make_shared<SaveTrackingStore>(co_await std::move(protecting));
    const std::shared_ptr<KeyValueStore> store = services->store;

    // A data folder that cannot be written stops nothing: the default holds in memory, and the
    // window says once that nothing is saved.
    try {
        QCoro::Task<void> organizerDefault = ChannelOrganizer::applyInstallDefault(*store);
        co_await std::move(organizerDefault);
    } catch (const std::exception& error) {
        consoleLine(QStringLiteral("No se pudo guardar el ajuste inicial del organizador: ") +
                    QString::fromUtf8(error.what()));
    }

    const auto updating = [&options, &services] {
        UpdateSettings settings = updateSettings(services->cacheDirectory);
        if (!options.updateOrigin.isEmpty()) settings.origin = options.updateOrigin;
        if (options.updateKeys) settings.keys = *options.updateKeys;
        return settings;
    };
    services->updates =
        std::make_shared<UpdateController>(store, AppVersion::tryParse(loadVersionCode()), updating());

    // The television flag, then lite mode (image limits, memory-pressure guard) and the motion
    // policy of the welcome animation.
    services->television = options.television;
    services->popOutProgram = options.popOutProgram;
    TelevisionScope::instance()->setActive(services->television);
    services->lite = startLiteMode(*store, services->television, device);
    services->motion =
        startMotionPolicy(store, loadVersionCode().value_or(QString()), services->lite, device);
    services->clock = options.clock ? options.clock : appClock();
    // Made before any player or QML engine asks for it. A platform without picture-in-picture
    // (this one) gets the coordinator that never arms.
    services->pip = new PipCoordinator(std::make_unique<NoPipPlatform>(), QCoreApplication::instance());
    PipCoordinator::install(services->pip);

    // Loaders and caches.
    HttpPlaylistLoader::Options loaderOptions;
    loaderOptions.limits = options.playlistLimits;
    loaderOptions.probeHost = makerServiceOrigin().host();
    loaderOptions.onlineProbe = options.onlineProbe;
    services->playlistLoader = std::make_shared<HttpPlaylistLoader>(std::move(loaderOptions));
    services->snapshots = CacheFactories::playlistSnapshots(services->cacheDirectory);
    services->epgLoader = std::make_shared<HttpEpgLoader>(EpgFetchLimits{});
    services->epgCache = CacheFactories::epgCache(services->cacheDirectory);
    services->categoriesLoader = std::make_shared<HttpXtreamCategoriesLoader>(XtreamFetchLimits{});
    services->categoriesCache = CacheFactories::categoriesCache(services->cacheDirectory);
    services->homeViewChoiceAllowed = !services->television && !services->lite;
    services->organizerProfiles = CacheFactories::organizerProfiles(services->cacheDirectory);
    services->organizer = std::make_shared<ChannelOrganizer>(store, services->organizerProfiles);
    services->habits = std::make_shared<ViewingHabitsController>(store);

    // The application controller; its start reads the sources and starts loading the selected
    // playlist, which goes on in the background. A failed start leaves it empty: the window
    // still opens.
    AppControllerServices controllerServices;
    controllerServices.store = store;
    controllerServices.playlistLoader = services->playlistLoader;
    controllerServices.snapshots = services->snapshots;
    controllerServices.epgLoader = services->epgLoader;
    controllerServices.epgCache = services->epgCache;
    controllerServices.categoriesLoader = services->categoriesLoader;
    controllerServices.categoriesCache = services->categoriesCache;
    controllerServices.organizer = services->organizer;
    controllerServices.habits = services->habits;
    controllerServices.updates = services->updates;
    controllerServices.clock = services->clock;
    controllerServices.lite = services->lite;
    controllerServices.homeViewChoiceAllowed = services->homeViewChoiceAllowed;
    controllerServices.openUrl = options.openUrl;
    controllerServices.makeReminders = [](std::shared_ptr<KeyValueStore> remindersStore) {
        return std::make_unique<GuidePrefs>(std::move(remindersStore));
    };
    services->controller = std::make_unique<AppController>(std::move(controllerServices));
    try {
        QCoro::Task<void> starting = options.initController ? options.initController(*services->controller)
                                                            : services->controller->init();
        co_await std::move(starting);
    } catch (const std::exception& error) {
        consoleLine(QStringLiteral("No se pudo iniciar el controlador de la aplicación: ") +
                    redactUrls(QString::fromUtf8(error.what())));
    }
    {
        // Checked in the background; the window does not wait for it.
        startDetached(services->updates->checkIfDue(), QStringLiteral("No se pudo buscar una actualización"));
    }

    // The controllers the screens take.
    services->library = std::make_unique<LibraryController>(store);
    services->versionLabel = loadVersionLabel().value_or(QString());
    services->preferences = std::make_unique<PlayerPreferences>(store);
    // The converter: fetched from the maker's service when the build names one, else the
    // system's ffmpeg.
    ConversionEngineSettings converter = options.converter.value_or(ConversionEngineSettings{});
    if (converter.folder.isEmpty())
        converter.folder = QDir(data.supportDirectory).filePath(conversionEngineFolderName);
    services->conversion = std::make_shared<ConversionEngine>(std::move(converter));
    DownloadControllerOptions downloadOptions;
    downloadOptions.revealLauncher = options.revealLauncher;
    services->downloads = std::make_unique<DownloadController>(
        QDir(data.supportDirectory).filePath(QStringLiteral("downloads")), services->conversion, store,
        std::move(downloadOptions));
    services->parental = std::make_unique<ParentalController>(store, services->clock);
    services->mediaInfo = std::make_unique<MediaInfoController>(
        std::make_shared<HttpMediaInfoLoader>(), CacheFactories::mediaInfoCache(services->cacheDirectory));
    // Cast photos come from a service the build names; without one the chips keep their initials.
    if (photoServiceHost().isEmpty())
        consoleLine(QStringLiteral("Fotos del reparto desactivadas: esta compilación no nombra servicio de fotos"));
    services->forcedUpdate = std::make_unique<ForcedUpdateController>(
        store, AppVersion::tryParse(loadVersionCode()), updating());
    services->ads = std::make_shared<VastInterstitialService>(adTagTemplate());
    services->tvListsPairings = std::make_unique<TvListsPairings>(TvListsPairings::relay());
    co_return services;
}
