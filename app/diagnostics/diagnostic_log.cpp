#include "diagnostic_log.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <atomic>
#include <condition_variable>
#include <iterator>
#include <csignal>
#include <mutex>
#include <thread>

#include <cerrno>
#include <ctime>
#include <unistd.h>

#include "app/diagnostics/frame_counter.h"
#include "core/util/console_log.h"
#include "core/util/url_redaction.h"
#include "core/util/whole_file.h"

// Appends queued lines to the open log and syncs them, on a thread of its own.
class DiagnosticLogWriter {
public:
    explicit DiagnosticLogWriter(std::unique_ptr<QFile> file);
    ~DiagnosticLogWriter();

    void append(const QByteArray& line);
    void flush();
    // From a fatal signal's handler: the queued lines, written and synced once the writer thread
    // has finished the batch it holds (it runs on meanwhile), within a bounded wait.
    void writeQueuedNow();

private:
    void run();

    std::unique_ptr<QFile> file_;
    const int fd_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable written_;
    QByteArray queued_;
    quint64 appended_ = 0;
    quint64 done_ = 0;
    bool stopping_ = false;
    // Set by a fatal signal's handler once it wrote the queue: the writer thread, still running
    // until the process dies, must not write the same lines again.
    bool abandoned_ = false;
    // Set while the writer thread writes a batch it took out of the queue, outside the lock.
    std::atomic<bool> batchInFlight_ = false;
    std::thread thread_; // last: it starts once the rest exists
};

DiagnosticLog diagnosticLog;

namespace {

// The log whose queue a fatal signal writes out: the one opened last.
std::atomic<DiagnosticLogWriter*> diagnosticFatalWriter = nullptr;

constexpr int diagnosticFatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
struct sigaction diagnosticPreviousActions[std::size(diagnosticFatalSignals)];

bool writeAllTo(int fd, const char* data, qsizetype size)
{
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size_t(size));
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += written;
        size -= written;
    }
    return true;
}

void onDiagnosticFatalSignal(int signal, siginfo_t* info, void*)
{
    if (DiagnosticLogWriter* writer = diagnosticFatalWriter.load()) writer->writeQueuedNow();
    for (size_t i = 0; i < std::size(diagnosticFatalSignals); ++i)
        if (diagnosticFatalSignals[i] == signal) sigaction(signal, &diagnosticPreviousActions[i], nullptr);
    // A fault comes back as the instruction runs again, now to the previous handler with its
    // own details; a sent signal is sent again.
    const bool fault = signal != SIGABRT && info && info->si_code > 0;
    if (!fault) raise(signal);
}

void flushDiagnosticLogOnFatalSignals()
{
    static std::once_flag installed;
    std::call_once(installed, [] {
        struct sigaction action = {};
        action.sa_sigaction = &onDiagnosticFatalSignal;
        action.sa_flags = SA_SIGINFO;
        sigemptyset(&action.sa_mask);
        for (size_t i = 0; i < std::size(diagnosticFatalSignals); ++i)
            sigaction(diagnosticFatalSignals[i], &action, &diagnosticPreviousActions[i]);
    });
}

std::chrono::system_clock::time_point systemNow()
{
    return std::chrono::system_clock::now();
}

struct OpenFailure {
    QString reason;
};

// One entry is one line: breaks inside a text are written as escapes, so every line of the file
// starts with its time.
QString oneLine(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'\n':
            out += QLatin1String("\\n");
            break;
        case u'\r':
            out += QLatin1String("\\r");
            break;
        case u'\v':
        case u'\f':
        case 0x85:
        case 0x2028:
        case 0x2029:
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            break;
        default:
            out += c;
        }
    }
    return out;
}

} // namespace

QString formatDiagnosticTime(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    const auto sinceEpoch = duration_cast<microseconds>(time.time_since_epoch());
    // floor, so times before 1970 still split into a millisecond and a non-negative rest
    const auto ms = floor<milliseconds>(sinceEpoch);
    const qint64 micros = (sinceEpoch - duration_cast<microseconds>(ms)).count();
    QString text = QDateTime::fromMSecsSinceEpoch(ms.count(), Qt::LocalTime)
                       .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (micros != 0) text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text;
}

QString operatingSystemVersion()
{
    return QSysInfo::prettyProductName() + u' ' + QSysInfo::kernelType() + u' ' + QSysInfo::kernelVersion();
}

DiagnosticLogWriter::DiagnosticLogWriter(std::unique_ptr<QFile> file)
    : file_(std::move(file)), fd_(file_->handle()), thread_([this] { run(); })
{
    diagnosticFatalWriter = this;
}

DiagnosticLogWriter::~DiagnosticLogWriter()
{
    DiagnosticLogWriter* self = this;
    diagnosticFatalWriter.compare_exchange_strong(self, nullptr);
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void DiagnosticLogWriter::append(const QByteArray& line)
{
    {
        const std::lock_guard lock(mutex_);
        queued_ += line;
        ++appended_;
    }
    wake_.notify_one();
}

void DiagnosticLogWriter::flush()
{
    std::unique_lock lock(mutex_);
    const quint64 target = appended_;
    written_.wait(lock, [&] { return done_ >= target; });
}

void DiagnosticLogWriter::writeQueuedNow()
{
    // Lines written before the writer's batch ends would land out of order, and the batch itself
    // would be cut off when the process dies: wait for it, a millisecond at a time, up to 2 s (the
    // fault may be on the writer thread itself, which never finishes).
    for (int attempt = 0; attempt < 2000; ++attempt) {
        if (mutex_.try_lock()) {
            if (!batchInFlight_.load()) {
                if (!queued_.isEmpty() && writeAllTo(fd_, queued_.constData(), queued_.size())) ::fdatasync(fd_);
                abandoned_ = true;
                mutex_.unlock();
                return;
            }
            mutex_.unlock();
        }
        const timespec pause{0, 1'000'000};
        ::nanosleep(&pause, nullptr);
    }
}

void DiagnosticLogWriter::run()
{
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return stopping_ || !queued_.isEmpty(); });
        if (queued_.isEmpty() || abandoned_) break; // stopping with nothing left, or dying
        const QByteArray batch = std::exchange(queued_, QByteArray());
        const quint64 upTo = appended_;
        batchInFlight_ = true;
        lock.unlock();
        // The log is read after crashes and power cuts: the lines must be on disk, not in a
        // cache. A failed write drops them.
        if (writeAllTo(fd_, batch.constData(), batch.size())) ::fdatasync(fd_);
        lock.lock();
        batchInFlight_ = false;
        done_ = upTo;
        written_.notify_all();
    }
}

DiagnosticLog::DiagnosticLog(QString filePath, Clock clock, std::shared_ptr<DiagnosticLogWriter> writer)
    : filePath_(std::move(filePath)), clock_(std::move(clock)), writer_(std::move(writer))
{
}

DiagnosticLog DiagnosticLog::open(const QString& folder, const QString& versionLabel, Clock clock)
{
    if (!clock) clock = systemNow;
    try {
        if (!tryMakePrivateFolder(folder))
            throw OpenFailure{QStringLiteral("no se puede crear la carpeta ") + folder};
        const QString path = QDir(folder).filePath(QString::fromLatin1(fileName));
        // Logs of older versions were made with the umask's modes.
        narrowToOwner(path);
        narrowToOwner(path + QStringLiteral(".1"));
        const QFileInfo info(path);
        if (info.exists() && info.size() > rotateAbove) {
            const QString older = path + QStringLiteral(".1");
            if (QFileInfo::exists(older) && !QFile::remove(older))
                throw OpenFailure{QStringLiteral("no se puede borrar ") + older};
            QFile current(path);
            if (!current.rename(older)) throw OpenFailure{current.errorString()};
        }
        auto file = std::make_unique<QFile>(path);
        if (!openPrivateFile(*file, QIODevice::WriteOnly | QIODevice::Append))
            throw OpenFailure{QStringLiteral("no se puede escribir en ") + path + QStringLiteral(": ") +
                              file->errorString()};
        DiagnosticLog log(path, std::move(clock), std::make_shared<DiagnosticLogWriter>(std::move(file)));
        const QString label = versionLabel.isEmpty() ? QStringLiteral("?") : versionLabel;
        log.write(QStringLiteral("--- sesión nueva · versión ") + label + QStringLiteral(" · ") +
                  operatingSystemVersion());
        flushDiagnosticLogOnFatalSignals();
        startFrameCounting();
        return log;
    } catch (const OpenFailure& failure) {
        consoleLine(QStringLiteral("Sin registro de diagnóstico: ") + redactUrls(failure.reason));
        return {};
    }
}

QByteArray DiagnosticLog::line(const QString& text) const
{
    return (formatDiagnosticTime(clock_()) + u' ' + oneLine(redactUrls(text)) + u'\n').toUtf8();
}

void DiagnosticLog::write(const QString& text) const
{
    if (writer_) writer_->append(line(text));
}

void DiagnosticLog::flush() const
{
    if (writer_) writer_->flush();
}
