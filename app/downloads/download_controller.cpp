/*
 * Joins the download manager, the converter engine and the key-value store into one object that
 * reports every kind of change through a single changed() signal. The folder and format are read
 * from the store at each question, while the engine's state is kept in members that
 * refreshEngine(), installEngine() and removeEngine() update. An install runs under a token that
 * cancelEngineInstall() cancels, and a question opened by askEngineInstall() stays suspended until
 * answerEngineAsk() completes it. Several coroutines hold a QPointer to the controller, because it
 * may be destroyed while they wait.
 */
#include "app/downloads/download_controller.h"

#include <QDir>
#include <QFile>
#include <QMetaMethod>
#include <QPointer>
#include <QUuid>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "app/downloads/engine_converter.h"
#include "app/downloads/http_download.h"
#include "core/models/library_keys.h"

namespace {

// These names are what ties the stored values to the program: under a changed name, an existing
// list or choice would no longer be found.
const QString recordsKey = QStringLiteral("downloads_v1");
const QString folderKey = QStringLiteral("downloads_folder");
const QString formatKey = QStringLiteral("downloads_format");

// "~" and "~/…" in the home folder; anything else as it is.
QString expandedHome(const QString& path)
{
    if (path == QLatin1String("~")) return QDir::homePath();
    // mid(1) keeps the slash, so "~/Videos" becomes the home folder plus "/Videos". A form such as
    // "~other/x" stays as it is and is then refused by setFolder() as relative.
    if (path.startsWith(QLatin1String("~/"))) return QDir::homePath() + path.mid(1);
    return path;
}

// Writes "ok" to a new file of its own in the folder (never through a link) and deletes it.
bool canWriteIn(const QString& folder)
{
    // The random part keeps the probe from meeting a file that is already there; O_EXCL makes the
    // open fail if it does.
    const QString probe =
        folder + QStringLiteral("/.vexilo_write_test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray path = QFile::encodeName(probe);
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The three steps run whatever the earlier ones gave, so the descriptor is closed and the
    // probe removed even when the write fails, for instance on a full disk.
    const bool written = ::write(fd, "ok", 2) == 2;
    const bool closed = ::close(fd) == 0;
    const bool deleted = ::unlink(path.constData()) == 0;
    return written && closed && deleted;
}

// Holds the store by shared pointer in its own frame, since the caller drops the task and does not
// wait for the write.
QCoro::Task<void> saveQuietly(std::shared_ptr<KeyValueStore> store, QString text)
{
    try {
        QCoro::Task<void> saving = store->setString(recordsKey, std::move(text));
        co_await std::move(saving);
    } catch (...) {
        // A failed save is dropped: the next change writes the whole list again.
    }
}

// Called while the controller is still being built, so it only captures the pointer and does not
// call through it. The raw pointer is enough because the manager is a member of the controller.
DownloadManager::Services managerServices(DownloadController* controller,
                                          std::shared_ptr<ConversionEngine> engine,
                                          std::shared_ptr<KeyValueStore> store,
                                          const DownloadControllerOptions& options)
{
    DownloadManager::Services services;
    services.folder = [controller] { return controller->folder(); };
    services.load = [store] { return store->getString(recordsKey); };
    services.save = [store](QString text) {
        // A QCoro coroutine runs on after its task object is destroyed, so the save finishes in
        // the background and its errors end in saveQuietly().
        QCoro::Task<void> saving = saveQuietly(store, std::move(text));
        Q_UNUSED(saving);
    };
    services.transfer = options.transfer ? options.transfer : httpDownloadTransfer();
    services.converter =
        options.converter ? options.converter : EngineConverter(std::move(engine)).downloadConverter();
    services.monotonicMs = options.monotonicMs;
    return services;
}

} // namespace

DownloadController::DownloadController(QString defaultFolder, std::shared_ptr<ConversionEngine> engine,
                                       std::shared_ptr<KeyValueStore> store,
                                       DownloadControllerOptions options, QObject* parent)
    : QObject(parent), defaultFolder_(std::move(defaultFolder)), engine_(std::move(engine)),
      store_(std::move(store)), options_(std::move(options)),
      manager_(managerServices(this, engine_, store_, options_))
{
    // Restored before the signal is connected, so changes made while loading the list are not
    // forwarded.
    manager_.restore();
    connect(&manager_, &DownloadManager::changed, this, &DownloadController::changed);
}

QString DownloadController::folder() const
{
    const std::optional<QString> chosen = store_->getString(folderKey);
    // Only an absolute folder: records keep their folder, and a relative one would move with
    // the working folder.
    if (chosen && QDir::isAbsolutePath(*chosen)) return *chosen;
    return defaultFolder_;
}

// Blank text removes the choice and brings back the default folder. A path that is relative,
// cannot be created or cannot be written to gives false and leaves the stored folder as it was.
QCoro::Task<bool> DownloadController::setFolder(QString text)
{
    const QString trimmed = text.trimmed();
    try {
        if (trimmed.isEmpty()) {
            QCoro::Task<void> removing = store_->remove(folderKey);
            co_await std::move(removing);
            emit changed();
            co_return true;
        }
        const QString path = expandedHome(trimmed);
        // The order matters: the folder must exist before the write probe can be made in it, and a
        // relative path must be refused before mkpath() creates anything.
        if (!QDir::isAbsolutePath(path) || !QDir().mkpath(path) || !canWriteIn(path)) co_return false;
        QCoro::Task<void> storing = store_->setString(folderKey, path);
        co_await std::move(storing);
    } catch (const std::exception&) {
        co_return false;
    }
    emit changed();
    co_return true;
}

DownloadFormat DownloadController::format() const
{
    const std::optional<QString> stored = store_->getString(formatKey);
    // A stored name that is no longer known falls back to the original format, just like no stored
    // name.
    return stored ? downloadFormatNamed(*stored).value_or(DownloadFormat::original)
                  : DownloadFormat::original;
}

QCoro::Task<void> DownloadController::setFormat(DownloadFormat format)
{
    // The window may close while the write is in flight: the controller is gone by then.
    const QPointer<DownloadController> alive(this);
    QCoro::Task<void> storing = store_->setString(formatKey, nameOf(format));
    co_await std::move(storing);
    if (alive) emit changed();
}

QCoro::Task<void> DownloadController::refreshEngine()
{
    const QPointer<DownloadController> alive(this);
    QCoro::Task<bool> asking = engine_->isInstalled();
    const bool installed = co_await std::move(asking);
    // The pointer is tested before any member is read, as the controller may be gone after the
    // wait. An unchanged answer emits nothing.
    if (!alive || installed == engineInstalled_) co_return;
    engineInstalled_ = installed;
    emit changed();
}

QCoro::Task<EngineRelease> DownloadController::peekEngineRelease()
{
    QCoro::Task<EngineRelease> fetching = engine_->fetchRelease();
    co_return co_await std::move(fetching);
}

QCoro::Task<std::optional<EngineProblem>> DownloadController::installEngine()
{
    // None also means success, so a caller cannot tell a second request from a finished install by
    // the result.
    if (installing_) co_return std::nullopt;
    // Set before the first suspension, so a second call made during the install sees it.
    installing_ = true;
    installProgress_ = 0;
    installToken_ = std::make_shared<ConvertAbort>();
    emit changed();
    // Has to run on every way out, or later installs would be turned away. Dropping the token also
    // makes a late cancelEngineInstall() do nothing.
    const auto idle = [this] {
        installing_ = false;
        installToken_.reset();
        emit changed();
    };
    try {
        QPointer<DownloadController> self(this);
        // Progress goes through a QPointer, so a call that comes after the controller's
        // destruction is ignored.
        QCoro::Task<void> installing = engine_->install(installToken_, [self](double fraction) {
            if (!self) return;
            self->installProgress_ = fraction;
            emit self->changed();
        });
        co_await std::move(installing);
        QCoro::Task<bool> asking = engine_->isInstalled();
        engineInstalled_ = co_await std::move(asking);
    } catch (const EngineException& error) {
        idle();
        co_return error.problem();
    } catch (...) {
        idle();
        throw;
    }
    idle();
    co_return std::nullopt;
}

QCoro::Task<std::optional<bool>> DownloadController::askEngineInstall(QString sizeText)
{
    // With nobody connected the question could not be answered and the wait would not end.
    if (!isSignalConnected(QMetaMethod::fromSignal(&DownloadController::engineAskRequested))) co_return std::nullopt;
    // One question at a time: one still open is answered "none" when another replaces it.
    if (engineAnswer_) engineAnswer_->complete(QVariant());
    // The local copy keeps this question's own result, even after another question has replaced
    // the member. The member is set before the signal, because a directly connected receiver may
    // answer inside the emit.
    auto answer = AsyncResult<QVariant>::make();
    engineAnswer_ = answer;
    emit engineAskRequested(sizeText);
    auto waiting = answer->wait();
    const std::optional<QVariant> value = co_await waiting;
    // Only a real bool counts as an answer: an empty QVariant or the string "true" gives none.
    if (!value || value->typeId() != QMetaType::Bool) co_return std::nullopt;
    co_return value->toBool();
}

void DownloadController::answerEngineAsk(const QVariant& answer)
{
    // The member is emptied before completing, so code resumed by the answer can open a new
    // question without it being cleared. A second answer finds nothing and is ignored.
    if (auto pending = std::exchange(engineAnswer_, nullptr)) pending->complete(answer);
}

void DownloadController::cancelEngineInstall()
{
    // Only signals the token; the outcome reaches the caller of installEngine() as the `cancelled`
    // problem.
    if (installToken_) installToken_->cancel();
}

QCoro::Task<void> DownloadController::removeEngine()
{
    QCoro::Task<void> removing = engine_->remove();
    co_await std::move(removing);
    engineInstalled_ = false;
    // Without this, format() would go on giving a format chosen while the converter was there.
    QCoro::Task<void> storing = store_->setString(formatKey, nameOf(DownloadFormat::original));
    co_await std::move(storing);
    emit changed();
}

DownloadSupport DownloadController::request(const QString& sourceId, const ChannelPtr& item,
                                            DownloadFormat format)
{
    return manager_.enqueue(sourceId, item, format);
}

std::shared_ptr<const DownloadRecord> DownloadController::recordOf(const QString& sourceId,
                                                                   const Channel& item) const
{
    return manager_.recordOf(sourceId, contentKey(item));
}

QCoro::Task<bool> DownloadController::reveal(DownloadRecord record)
{
    const std::optional<QString> path = manager_.pathOf(record);
    if (!path) co_return false;
    // An `os` given in the options takes the place of the running system's name; empty means the
    // real one.
    QCoro::Task<bool> revealing =
        revealInFolder(*path, options_.os.isEmpty() ? currentOsName() : options_.os, options_.revealLauncher);
    co_return co_await std::move(revealing);
}
