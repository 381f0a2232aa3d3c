#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "core/downloads/conversion_job.h"
#include "core/downloads/engine_release.h"
#include "core/downloads/ffmpeg_runner.h"
#include "core/update/update_public_keys.h"
#include "core/util/service_host.h"

// The absolute folders of the PATH, in order (relative entries would depend on the working folder).
QStringList absolutePathFolders();

// What the converter's keeper takes from the program entry.
struct ConversionEngineSettings {
    // "engine" under the support folder.
    QString folder;
    // The maker's web service, whose "/download/" holds the converter manifest and builds. None
    // (no service host in this build): nothing is fetched, and the converter is the system's
    // own "ffmpeg", the distribution's package, looked for in `systemSearchPath`.
    QUrl origin = makerServiceOrigin();
    UpdatePublicKeys keys = updatePublicKeys();
    std::optional<QString> platformKey = enginePlatformKey();
    QStringList systemSearchPath = absolutePathFolders();
    std::chrono::milliseconds connectLimit{20000};
    std::chrono::milliseconds idleLimit{30000};
    qint64 manifestLimit = 64 * 1024;
    FfmpegRunner::Limits runnerLimits;
};

// Installs and keeps the converter program. With a service: fetches the signed manifest
// "ffmpeg.json", downloads the build for this platform into the engine folder (0700, the
// executable 0700), checks its size, SHA-256, signature and licence, and records it in
// "engine.json". Without one: the system's ffmpeg is the converter, found anew on every question;
// it is the user's package, so it is neither checked, fetched nor removed here.
class ConversionEngine {
public:
    explicit ConversionEngine(ConversionEngineSettings settings);
    virtual ~ConversionEngine();

    const QString& folder() const { return settings_.folder; }
    const ConversionEngineSettings& settings() const { return settings_; }
    bool usesSystemConverter() const { return !settings_.origin.isValid() || settings_.origin.isEmpty(); }
    // False for the system's converter: it is not ours to delete.
    bool removable() const { return !usesSystemConverter(); }

    // The release for this platform; throws EngineException (notPublished without a platform key
    // or a service, before any request).
    virtual QCoro::Task<EngineRelease> fetchRelease();
    // Fetches, checks and installs the release; onProgress gets fractions 0..1. Throws
    // EngineException (cancelled when the token was cancelled).
    virtual QCoro::Task<void> install(std::shared_ptr<ConvertAbort> abort,
                                      std::function<void(double)> onProgress);
    // The install record, or none; never throws. For the system's converter, its absolute path
    // in `file` and its size, the other members empty.
    virtual QCoro::Task<std::optional<InstalledEngine>> installed();
    virtual QCoro::Task<bool> isInstalled();
    // A runner of the installed converter, or none. The first call of a run checks the installed
    // build's digest (off the UI thread) and licence.
    virtual QCoro::Task<std::optional<FfmpegRunner>> runner();
    // Deletes the installed converter and its record; file errors are ignored.
    virtual QCoro::Task<void> remove();

private:
    QString pathIn(const QString& name) const;
    std::optional<InstalledEngine> systemConverter() const;
    std::optional<InstalledEngine> recordOnDisk() const;
    QUrl downloadUrl(const QString& name) const;
    QCoro::Task<void> installRelease(EngineRelease release, std::shared_ptr<ConvertAbort> abort,
                                     std::function<void(double)> onProgress);

    ConversionEngineSettings settings_;
    bool verified_ = false;
};
