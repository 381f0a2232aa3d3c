/*
 * Looks for a newer version in the release manifest and, when asked, downloads it and places it in
 * the user's folder. check() fills the known version and its release, and install() takes that
 * release through the signature test into download(). The status works as the lock: checks and
 * installs return at once while one of them is busy. Only the check time and the newest version
 * are stored, so after a restart the release must be fetched again before an install. Failures of
 * type UpdateError end as a status and a console line.
 */
#include "app/update/update_controller.h"

#include <QDir>

#include "app/update/update_download.h"
#include "app/update/update_fetch.h"
#include "app/update/update_manifest_fetch.h"
#include "core/util/console_log.h"
#include "core/util/url_redaction.h"

namespace {
const QString checkedAtKey = QStringLiteral("update_checked_at");
const QString latestKey = QStringLiteral("update_latest");
constexpr qint64 checkIntervalSeconds = 86400;

// Store writes complete on their own; a failed one only costs a repeated check.
QCoro::Task<void> storeQuietly(std::shared_ptr<KeyValueStore> store, QString key,
                               std::optional<QString> value)
{
    try {
        // An absent value removes the key, which is how check() forgets a version that is no
        // longer newer.
        if (value) {
            QCoro::Task<void> writing = store->setString(key, *value);
            co_await std::move(writing);
        } else {
            QCoro::Task<void> removing = store->remove(key);
            co_await std::move(removing);
        }
    } catch (const std::exception& e) {
        consoleLine(QStringLiteral("No se pudo guardar %1: %2").arg(key, QString::fromLocal8Bit(e.what())));
    }
}
} // namespace

UpdateController::UpdateController(std::shared_ptr<KeyValueStore> store, std::optional<AppVersion> running,
                                   UpdateSettings settings, QObject* parent)
    : QObject(parent), store_(std::move(store)), running_(running), settings_(std::move(settings))
{
    if (!running_) return;
    const std::optional<AppVersion> stored = AppVersion::tryParse(store_->getString(latestKey));
    // A version stored before an update is ignored once it is running: stored 1.4.0 with 1.4.0
    // running leaves the status idle.
    if (stored && *stored > *running_) {
        latest_ = stored;
        status_ = Status::available;
    }
}

QString UpdateController::statusName() const
{
    // Indexed by the enum's number, so the order here must match Status exactly.
    static const char* const names[] = {"idle",        "checking",   "upToDate",      "available",
                                        "downloading", "installing", "installFailed", "failed"};
    return QString::fromLatin1(names[int(status_)]);
}

void UpdateController::setStatus(Status status)
{
    status_ = status;
    emit changed();
}

QCoro::Task<void> UpdateController::checkIfDue()
{
    const QDateTime checked =
        QDateTime::fromString(store_->getString(checkedAtKey).value_or(QString()), Qt::ISODateWithMs);
    const QDateTime now = settings_.now();
    if (checked.isValid()) {
        const qint64 age = checked.secsTo(now);
        // An age of 86399 seconds skips the check and 86400 runs it. A negative age, from a clock
        // that was set back, also runs it, as does a missing or unreadable stamp.
        if (age >= 0 && age < checkIntervalSeconds) co_return;
    }
    QCoro::Task<void> checking = check(false);
    co_await std::move(checking);
}

QCoro::Task<void> UpdateController::checkNow()
{
    QCoro::Task<void> checking = check(true);
    co_await std::move(checking);
}

QCoro::Task<void> UpdateController::check(bool asked)
{
    if (!running_ || isBusy(status_)) co_return;
    // Kept so that a background check that fails puts the old status back, while one the user
    // asked for shows the failure.
    const Status before = status_;
    setStatus(Status::checking);
    try {
        QCoro::Task<std::optional<UpdateManifest>> fetching =
            fetchUpdateManifest(settings_, *running_, settings_.requestLimit);
        const std::optional<UpdateManifest> manifest = co_await std::move(fetching);
        // Thrown so that a missing manifest takes the same path as a failed request, which leaves
        // the check time unstamped and the known version as it was.
        if (!manifest) throw UpdateError(QStringLiteral("Manifiesto desconocido"));
        // From here on installable() needs a release for this platform; before it, a remembered
        // version alone was enough.
        manifestFetched_ = true;
        const std::optional<AppVersion> newer = manifest->newerThan(*running_);
        QCoro::Task<void> stamping =
            storeQuietly(store_, checkedAtKey, settings_.now().toUTC().toString(Qt::ISODateWithMs));
        co_await std::move(stamping);
        if (!newer) {
            QCoro::Task<void> clearing = storeQuietly(store_, latestKey, std::nullopt);
            co_await std::move(clearing);
            latest_.reset();
            release_.reset();
            setStatus(Status::upToDate);
        } else {
            QCoro::Task<void> keeping = storeQuietly(store_, latestKey, newer->toString());
            co_await std::move(keeping);
            latest_ = newer;
            // value() returns a default-built release when the platform has no entry, so the next
            // line clears it. The version is then shown as available but cannot be installed.
            release_ = manifest->releases.value(settings_.platformKey);
            if (!manifest->releases.contains(settings_.platformKey)) release_.reset();
            setStatus(Status::available);
        }
    } catch (const UpdateError& e) {
        consoleLine(QStringLiteral("Consulta de actualizaciones fallida: ") + redactUrls(e.text()));
        setStatus(asked ? Status::failed : before);
    }
}

void UpdateController::startInstall()
{
    QCoro::Task<void> installing = install();
    QCoro::connect(std::move(installing), this, [] {});
}

void UpdateController::failInstall(const QString& reason)
{
    // Stored before the status changes, so a listener to the signal already finds the reason.
    failure_ = reason;
    consoleLine(QStringLiteral("No se instala la actualización: ") + reason);
    setStatus(Status::installFailed);
}

QCoro::Task<void> UpdateController::install()
{
    if (isBusy(status_)) co_return;
    // The release is empty after a restart, when only the version was restored. If this check
    // fails too, the release stays empty and the test below reports a failed install.
    if (!release_) {
        QCoro::Task<void> checking = check(true);
        co_await std::move(checking);
    }
    const std::optional<AppVersion> version =
        release_ ? AppVersion::tryParse(release_->version) : std::nullopt;
    // The release's own version text must parse and be strictly newer, so the same or an older
    // version is refused: a release of 1.4.0 does not install over 1.4.0.
    if (!release_ || !running_ || !version || !(*version > *running_)) {
        failInstall(QStringLiteral("no hay un instalador firmado más nuevo que el instalado"));
        co_return;
    }
    // Comes before any download, because download() measures the received bytes against this
    // release's size and digest.
    if (!release_->verify(settings_.keys)) {
        failInstall(QStringLiteral("la firma del instalador no es válida"));
        co_return;
    }
    progress_ = 0;
    setStatus(Status::downloading);
    QCoro::Task<void> downloading = download(*release_);
    co_await std::move(downloading);
}

QCoro::Task<void> UpdateController::download(UpdateRelease release)
{
    // Declared outside the try block so that the handler can discard a partial file; it is still
    // null when the failure came before the file was created.
    std::unique_ptr<UpdateDownloadFile> file;
    try {
        if (!isTrustedUpdateOrigin(settings_.origin))
            throw UpdateError(QStringLiteral("Sin servicio de actualizaciones seguro (https)"));
        // Empties the folder first; the download file refuses a name that already exists.
        const QString folder = prepareUpdateFolder(settings_.cacheFolder);
        file = std::make_unique<UpdateDownloadFile>(QDir(folder).filePath(release.file));
        int percent = 0;
        UpdateFetch fetch;
        fetch.url = release.url(settings_.origin);
        fetch.userAgent = updateUserAgent(running_->toString(), settings_.platformKey);
        fetch.headerLimit = settings_.requestLimit;
        fetch.idleLimit = settings_.downloadIdleLimit;
        // A wrong declared length stops the download early. A missing one is accepted, since the
        // received bytes are counted anyway.
        fetch.onHeaders = [&release](std::optional<qint64> length) {
            if (length && *length != release.size)
                throw UpdateError(QStringLiteral("Tamaño distinto al firmado"));
        };
        UpdateDownloadFile* target = file.get();
        // The captured references point into this coroutine's frame, which stays in place while
        // the fetch is awaited.
        fetch.onPiece = [this, &release, target, &percent](const QByteArray& piece) {
            // Tested before writing, so the file never grows past the expected size: with 900 of
            // 1000 bytes written, a piece of 200 is refused and 900 stay on disk.
            if (target->written() + piece.size() > release.size)
                throw UpdateError(QStringLiteral("La descarga excede el tamaño firmado"));
            target->append(piece);
            const int now = int(target->written() * 100 / release.size);
            // Signals only when the whole percent moves: of 2000 bytes, 1010 and 1019 both count
            // as 50, and 1020 gives 51. Small pieces therefore do not flood the interface.
            if (now != percent) {
                percent = now;
                progress_ = double(target->written()) / double(release.size);
                emit changed();
            }
        };
        QCoro::Task<void> fetching = fetchForUpdate(std::move(fetch));
        co_await std::move(fetching);
        const qint64 count = file->written();
        const QString digest = file->finish();
        // The upper limit was enforced piece by piece, so this catches a download that ended
        // short; the digest then covers the content.
        if (count != release.size) throw UpdateError(QStringLiteral("Descarga incompleta"));
        if (digest != release.sha256) throw UpdateError(QStringLiteral("La huella no coincide"));

        setStatus(Status::installing);
        // Size and digest go along because placing the file may mean copying it, and a copy is
        // checked again.
        installedFile_ =
            placeUpdateForUser(file->path(), settings_.destinationFolder, release.size, release.sha256);
        if (settings_.reveal) settings_.reveal(installedFile_);
        consoleLine(QStringLiteral("Actualización descargada y comprobada: ") + installedFile_);
        // Back to available rather than up to date, because the running program is still the old
        // version.
        setStatus(Status::available);
    } catch (const UpdateError& e) {
        consoleLine(QStringLiteral("Actualización fallida: ") + redactUrls(e.text()));
        if (file) file->discard();
        failInstall(e.text());
    }
}
