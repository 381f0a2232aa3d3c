#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

#include "core/downloads/conversion_job.h"
#include "core/update/update_public_keys.h"

// One published build of the converter, as the converter manifest describes it.
struct EngineRelease {
    QString version;
    QString file;
    QString sha256;
    qint64 size = 0;
    QString license;
    QString source;
    std::optional<QString> encoding;
    std::optional<QString> binarySha256;
    std::optional<qint64> binarySize;
    QString kid;
    QString sig;
};

// The installed converter, as "engine.json" records it.
struct InstalledEngine {
    QString version;
    QString file;
    QString sha256;
    qint64 size = 0;
    QString license;
};

enum class EngineProblem { notPublished, network, signature, integrity, license, io, cancelled };

QString nameOf(EngineProblem problem);

// Why the converter could not be fetched or installed; detail is Spanish, for logs.
class EngineException : public std::runtime_error {
public:
    explicit EngineException(EngineProblem problem, std::optional<QString> detail = std::nullopt);
    EngineProblem problem() const { return problem_; }
    const std::optional<QString>& detail() const { return detail_; }
    // "EngineException(EngineProblem.<name>: <detail>)".
    QString text() const;

private:
    EngineProblem problem_;
    std::optional<QString> detail_;
};

// Installs and keeps the converter program in `folder`: fetches the converter manifest
// ("ffmpeg.json") and the build for `platformKey` from `downloadPath` on the maker's web
// service, checked with the Ed25519 key its key id selects from `publicKeys`. Until the
// converter can be fetched, nothing is published: no converter is installed, fetching and
// installing answer notPublished without a request.
class ConversionEngine {
public:
    ConversionEngine(QString folder, UpdatePublicKeys publicKeys, QString platformKey, QString downloadPath)
        : folder_(std::move(folder)), publicKeys_(std::move(publicKeys)),
          platformKey_(std::move(platformKey)), downloadPath_(std::move(downloadPath))
    {
    }
    virtual ~ConversionEngine() = default;

    const QString& folder() const { return folder_; }
    const UpdatePublicKeys& publicKeys() const { return publicKeys_; }
    const QString& platformKey() const { return platformKey_; }
    const QString& downloadPath() const { return downloadPath_; }

    // The install record, or none; never throws.
    virtual QCoro::Task<std::optional<InstalledEngine>> installed();
    virtual QCoro::Task<bool> isInstalled();
    // The release for this platform; throws EngineException.
    virtual QCoro::Task<EngineRelease> fetchRelease();
    // Fetches, checks and installs the release; onProgress gets fractions 0..1. Throws
    // EngineException (cancelled when the token was cancelled).
    virtual QCoro::Task<void> install(std::shared_ptr<ConvertAbort> abort,
                                      std::function<void(double)> onProgress);
    // Deletes the installed converter; file errors are ignored.
    virtual QCoro::Task<void> remove();

private:
    QString folder_;
    UpdatePublicKeys publicKeys_;
    QString platformKey_;
    QString downloadPath_;
};
