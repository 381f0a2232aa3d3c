/*
 * Starts pop-out windows as separate processes and keeps a list of those believed open. open
 * writes the request file, starts the process, records the window, publishes the set of URLs and
 * begins polling. A window leaves the list by two routes, the process signals connected in track
 * or a poll that finds its presence stale or missing; both can reach the same window, so closing
 * one that is no longer listed does nothing. The poll timer exists only while windows are listed,
 * and dispose ends polling and publishing while the processes go on.
 */
#include "process_pop_out_launcher.h"

#include "app/l10n/app_locale.h"
#include "core/util/io_error.h"
#include "pop_out_presence.h"
#include "pop_out_request.h"

#include <QCoreApplication>
#include <QCoro/QCoroTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr QFileDevice::Permissions ownerReadWrite = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// A fresh private folder (0700) in the system's temporary folder, kept after this call.
QString makeTemporaryFolder(const char* prefix)
{
    QTemporaryDir folder(
        QDir(QDir::tempPath()).filePath(QString::fromLatin1(prefix) + QStringLiteral("XXXXXX")));
    if (!folder.isValid())
        throw IoError(QStringLiteral("No se pudo crear una carpeta temporal: ") + folder.errorString());
    // The folder has to outlast this local object, which would otherwise delete it on return.
    folder.setAutoRemove(false);
    return QDir::toNativeSeparators(folder.path());
}

void removeFolderQuietly(const QString& folder)
{
    QDir(folder).removeRecursively();
}

void removeFileQuietly(const QString& file)
{
    QFile::remove(file);
}

// The stream URL may carry the provider's credentials: the file is the user's alone.
void writeRequestFile(const QString& path, const QByteArray& json)
{
    QFile file(path);
    // Passing the permissions to open applies them as the file is created, leaving no moment with
    // wider ones. NewOnly makes the call fail when the name already exists.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, ownerReadWrite))
        throw IoError(QStringLiteral("No se pudo escribir la solicitud de la ventana: ") +
                      file.errorString());
    // The flush belongs to the check: buffered bytes may fail only when they are handed to the
    // system.
    if (file.write(json) != json.size() || !file.flush())
        throw IoError(QStringLiteral("No se pudo escribir la solicitud de la ventana: ") +
                      file.errorString());
}

// A process whose launcher is gone is left to run; it is deleted once it ends. The list itself
// is never destroyed, so nothing ends these processes when this program exits.
void keepRunningAlone(QProcess* process)
{
    static auto* const running = new QSet<QProcess*>();
    // Drops the former launcher's handlers, so they cannot run for this process any more.
    process->disconnect();
    process->setParent(nullptr);
    running->insert(process);
    // Serves both signals: a program that cannot be started reports an error without finished, and
    // some errors leave the process running, hence the state check. When both signals arrive, the
    // second call changes nothing.
    const auto forget = [process] {
        if (process->state() != QProcess::NotRunning) return;
        running->remove(process);
        process->deleteLater();
    };
    QObject::connect(process, &QProcess::finished, process, forget);
    QObject::connect(process, &QProcess::errorOccurred, process, forget);
}

} // namespace

ProcessPopOutLauncher::ProcessPopOutLauncher(Options options, QObject* parent)
    : PopOutLauncher(parent), options_(std::move(options))
{
    // Options left empty are filled in here, so the other methods call them without checking.
    if (options_.program.isEmpty()) options_.program = QCoreApplication::applicationFilePath();
    if (!options_.startProcess) options_.startProcess = startForwardedProcess;
    if (!options_.now) options_.now = [] { return QDateTime::currentDateTimeUtc(); };
    if (!options_.later) {
        options_.later = [](std::chrono::milliseconds delay, QObject* context, std::function<void()> action) {
            QTimer::singleShot(delay, context, std::move(action));
        };
    }
}

ProcessPopOutLauncher::~ProcessPopOutLauncher()
{
    // Must happen before the base destructor deletes the children, because deleting a running
    // QProcess kills its program. findChildren returns a separate list, so changing parents inside
    // the loop does not disturb it.
    for (QProcess* process : findChildren<QProcess*>(Qt::FindDirectChildrenOnly)) {
        if (process->state() != QProcess::NotRunning) keepRunningAlone(process);
    }
}

QCoro::Task<QProcess*> ProcessPopOutLauncher::startForwardedProcess(QString program, QStringList arguments)
{
    auto process = std::make_unique<QProcess>();
    process->setProgram(program);
    process->setArguments(arguments);
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    process->setInputChannelMode(QProcess::ForwardedInputChannel);
    // Starting ends in Running or, when the program cannot be run, in NotRunning. The slot takes
    // the state alone: stateChanged's private-signal tag reaches slots as a null pointer, so
    // awaiting the signal itself would bind a reference to it.
    QTimer settled;
    settled.setSingleShot(true);
    QObject::connect(process.get(), &QProcess::stateChanged, &settled,
                     [&settled](QProcess::ProcessState state) {
                         // Starting itself is announced from inside start(): not the end yet.
                         if (state != QProcess::Starting) settled.start(0);
                     });
    // The same timer is also the time limit: if no state change restarts it with zero, it fires
    // after 30 s and the start counts as failed.
    settled.start(std::chrono::seconds(30));
    process->start();
    // When start() has already left Starting there is nothing to wait for.
    if (process->state() == QProcess::Starting) co_await settled;
    if (process->state() != QProcess::Running) {
        // Read before release(), which leaves the pointer empty. A process still starting at the
        // time limit is handed over rather than deleted, since deletion would kill it.
        const QString reason = process->errorString();
        if (process->state() != QProcess::NotRunning) keepRunningAlone(process.release());
        throw IoError(QStringLiteral("No se pudo abrir la ventana: ") + reason);
    }
    co_return process.release();
}

void ProcessPopOutLauncher::ensurePresenceFolder()
{
    if (presenceFolder_.isEmpty()) presenceFolder_ = makeTemporaryFolder(PopOutRequest::presenceFolderPrefix);
}

QCoro::Task<void> ProcessPopOutLauncher::open(ChannelPtr item, std::chrono::microseconds start)
{
    ensurePresenceFolder();
    const QString requestFolder = makeTemporaryFolder(PopOutRequest::folderPrefix);
    const QString requestFile =
        QDir::toNativeSeparators(QDir(requestFolder).filePath(QLatin1StringView(PopOutRequest::fileName)));
    // Nothing has been started or recorded yet, so deleting the request folder is all the undoing
    // a failure needs.
    try {
        writeRequestFile(requestFile, PopOutRequest{item, start, currentLocale()}.toJson());
    } catch (...) {
        removeFolderQuietly(requestFolder);
        throw;
    }

    // Taken before the coroutine suspends, so overlapping calls get different numbers and
    // therefore different presence files.
    const qint64 number = windowCounter_++;
    const QString presenceFile = QDir::toNativeSeparators(
        QDir(presenceFolder_).filePath(QStringLiteral("window_%1.json").arg(number)));
    // The offset steps by 40 and wraps after eight windows: number 0 gives 40, 7 gives 320 and 8
    // gives 40 again.
    const QString position = QString::number(((number % 8) + 1) * 40);
    const QStringList arguments{
        QLatin1StringView(PopOutRequest::requestArgument) + requestFile,
        QLatin1StringView(PopOutRequest::presenceArgument) + presenceFile,
        QLatin1StringView(PopOutRequest::titleArgument) + item->name(),
        QLatin1StringView(PopOutRequest::positionArgument) + position + u',' + position,
    };

    // The launcher can be destroyed while this coroutine is suspended. The guarded pointer is
    // tested before any member is used again, and the failure path works on locals alone.
    const QPointer<ProcessPopOutLauncher> self(this);
    QProcess* process = nullptr;
    try {
        auto starting = options_.startProcess(options_.program, arguments);
        process = co_await std::move(starting);
    } catch (...) {
        removeFolderQuietly(requestFolder);
        throw;
    }
    if (!self) {
        // The launcher went away while the window started: the window keeps running untracked.
        if (process->state() != QProcess::NotRunning)
            keepRunningAlone(process);
        else
            delete process;
        co_return;
    }

    // The window deletes this folder itself after reading the request; the timer covers one that
    // never got that far.
    options_.later(requestLifetime, this, [requestFolder] { removeFolderQuietly(requestFolder); });
    // Recorded before track is called, because track closes the window at once when its process
    // has already ended and must find it in the list.
    windows_.push_back(OpenWindow{number, item->url(), presenceFile, options_.now(), false});
    if (!disposed_) publishWindows();
    startPolling();
    track(process, number);
}

void ProcessPopOutLauncher::track(QProcess* process, qint64 number)
{
    // The launcher becomes the owner, and its destructor finds running processes among its direct
    // children.
    process->setParent(this);
    connect(process, &QProcess::finished, this, [this, process, number] {
        closeWindow(number);
        process->deleteLater();
    });
    // Also a failed wait for the exit: the window is no longer followed.
    connect(process, &QProcess::errorOccurred, this, [this, process, number] {
        closeWindow(number);
        // After an error that leaves the process running, the object stays until the process
        // finishes or the launcher's destructor hands it over.
        if (process->state() == QProcess::NotRunning) process->deleteLater();
    });
    // A process that ended before the signals were connected will not report it again, so that
    // case is handled here.
    if (process->state() == QProcess::NotRunning) {
        closeWindow(number);
        process->deleteLater();
    }
}

void ProcessPopOutLauncher::pollNow()
{
    const QDateTime now = options_.now();
    for (auto it = windows_.begin(); it != windows_.end();) {
        bool gone;
        // The limit is inclusive: a presence 7999 ms old keeps the window, one 8000 ms old drops
        // it. A future date gives a negative age.
        if (const std::optional<PopOutPresence> presence = PopOutPresence::read(it->presenceFile)) {
            // A presence dated in the future (clocks adjusted) counts as fresh.
            gone = presence->updatedAt.msecsTo(now) >= std::chrono::milliseconds(staleAfter).count();
            if (!gone) it->seen = true;
        } else {
            // Once a presence has been seen, a single failed read is enough, as the file is
            // replaced whole and has no half-written state. Before that, the window has 30 s to
            // show its first one.
            gone = it->seen || it->launchedAt.msecsTo(now) >= std::chrono::milliseconds(startGrace).count();
        }
        if (gone) {
            removeFileQuietly(it->presenceFile);
            it = windows_.erase(it);
        } else {
            ++it;
        }
    }
    if (!disposed_) publishWindows();
    stopPollingIfIdle();
}

void ProcessPopOutLauncher::closeWindow(qint64 number)
{
    const auto it = std::find_if(windows_.begin(), windows_.end(),
                                 [number](const OpenWindow& w) { return w.number == number; });
    if (it == windows_.end()) return;
    removeFileQuietly(it->presenceFile);
    windows_.erase(it);
    if (!disposed_) publishWindows();
    stopPollingIfIdle();
}

void ProcessPopOutLauncher::dispose()
{
    // Set first and never cleared: later exits still shorten the list but publish nothing, and a
    // launch that completes afterwards starts no timer.
    disposed_ = true;
    forgetPollTimer();
}

void ProcessPopOutLauncher::publishWindows()
{
    // Two windows on the same URL count once, and the URL stays published until the last of them
    // is gone.
    QSet<QString> urls;
    for (const OpenWindow& window : windows_)
        urls.insert(window.url);
    publish(std::move(urls));
}

void ProcessPopOutLauncher::startPolling()
{
    if (pollTimer_ || disposed_) return;
    pollTimer_ = new QTimer(this);
    pollTimer_->setInterval(pollPeriod);
    connect(pollTimer_, &QTimer::timeout, this, &ProcessPopOutLauncher::pollNow);
    pollTimer_->start();
}

void ProcessPopOutLauncher::stopPollingIfIdle()
{
    if (windows_.empty()) forgetPollTimer();
}

void ProcessPopOutLauncher::forgetPollTimer()
{
    if (!pollTimer_) return;
    // Possibly inside the timer's own timeout.
    pollTimer_->stop();
    pollTimer_->deleteLater();
    // Cleared at once, although the timer is deleted later: isPolling reads this pointer, and
    // startPolling creates a new timer only when it is null.
    pollTimer_ = nullptr;
}
