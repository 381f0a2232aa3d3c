#include "app/loading/part_file_writer.h"

#include <QFile>
#include <QMetaObject>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/downloads/download_transfer.h"

namespace {

// mkdir -p; 0 or the system error.
int makePartFolders(const QByteArray& path)
{
    struct stat info {};
    if (::stat(path.constData(), &info) == 0) return S_ISDIR(info.st_mode) ? 0 : ENOTDIR;
    const qsizetype slash = path.lastIndexOf('/');
    if (slash > 0) {
        if (const int error = makePartFolders(path.left(slash))) return error;
    }
    if (::mkdir(path.constData(), 0700) == 0 || errno == EEXIST) return 0;
    return errno;
}

// Writeback of the part is started every this many bytes, so the disk works while the body
// arrives instead of all at the end; up to maxInFlight of it stays queued at the disk, which
// keeps the disk busy, before the oldest is waited for.
constexpr off_t writebackWindow = off_t(8) << 20;
constexpr off_t maxInFlight = off_t(32) << 20;
// Written bytes whose writeback is not done yet, at most: a disk that is slower than the
// network slows the writes past this, so the page cache holds a bounded share of a big file
// and the final sync a bounded wait; a disk that merely pauses does not slow them.
constexpr off_t maxUnflushed = off_t(64) << 20;
constexpr off_t pageBytes = 4096;

[[noreturn]] void throwFileFailure(int error)
{
    throw DownloadError(failureOfFileError(error));
}

} // namespace

PartFileWriter::PartFileWriter(const QString& path, bool append, std::function<void()> onChange,
                               WriteCall write)
    : write_(std::move(write)), onChange_(std::move(onChange))
{
    if (!write_) write_ = [](int fd, const char* data, size_t size) { return ::write(fd, data, size); };
    const QByteArray encoded = QFile::encodeName(path);
    const qsizetype slash = encoded.lastIndexOf('/');
    if (slash > 0) {
        if (const int error = makePartFolders(encoded.left(slash))) throwFileFailure(error);
    }
    // Non-blocking only for the open: a FIFO put in its place must not hang us.
    const int flags =
        O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK | (append ? O_APPEND : O_TRUNC);
    fd_ = ::open(encoded.constData(), flags, 0600);
    if (fd_ < 0) throwFileFailure(errno);
    struct stat info {};
    if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
        const int error = errno;
        ::close(fd_);
        throwFileFailure(S_ISREG(info.st_mode) ? error : EINVAL);
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
    if (append) fileEnd_ = flushedEnd_ = info.st_size;
    thread_ = std::thread([this] { run(); });
}

PartFileWriter::~PartFileWriter()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    flushed_.notify_all();
    thread_.join();
    if (fd_ >= 0) ::close(fd_);
}

void PartFileWriter::push(QByteArray chunk)
{
    if (chunk.isEmpty()) return;
    waiting_ += chunk.size();
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(chunk));
    }
    wake_.notify_one();
}

void PartFileWriter::finish()
{
    {
        std::lock_guard lock(mutex_);
        finishing_ = true;
    }
    wake_.notify_one();
}

std::optional<int> PartFileWriter::error() const
{
    std::lock_guard lock(mutex_);
    return error_;
}

void PartFileWriter::signalChange()
{
    if (changePosted_.exchange(true)) return;
    QMetaObject::invokeMethod(
        &notifier_,
        [this] {
            changePosted_ = false;
            onChange_();
        },
        Qt::QueuedConnection);
}

void PartFileWriter::flushWrites()
{
    // Failures here are left to the final sync, which reports them.
    off_t started = 0;
    off_t waited = 0;
    {
        std::lock_guard lock(mutex_);
        started = waited = writebackStarted_ = flushedEnd_;
    }
    for (;;) {
        off_t end = 0;
        bool writerHeld = false;
        {
            std::unique_lock lock(mutex_);
            // A held writer is let go as soon as the writeback already started is done.
            flushWake_.wait(lock, [&] {
                return flushStopping_ || fileEnd_ - started >= writebackWindow ||
                       (started > waited && fileEnd_ - flushedEnd_ > maxUnflushed);
            });
            if (flushStopping_) return;
            // Whole pages only: the page being filled is left to the next window.
            end = fileEnd_ / pageBytes * pageBytes;
            writerHeld = fileEnd_ - flushedEnd_ > maxUnflushed;
        }
        if (end > started) {
            ::sync_file_range(fd_, started, end - started, SYNC_FILE_RANGE_WRITE);
            started = end;
            std::lock_guard lock(mutex_);
            writebackStarted_ = started;
        }
        const off_t waitTo = writerHeld ? started : started - maxInFlight;
        if (waitTo <= waited) continue;
        ::sync_file_range(fd_, waited, waitTo - waited,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
        waited = waitTo;
        {
            std::lock_guard lock(mutex_);
            flushedEnd_ = waited;
        }
        flushed_.notify_one();
    }
}

void PartFileWriter::run()
{
    std::thread flusher([this] { flushWrites(); });
    // The flushing thread uses the file: it ends before the file is closed, whichever way.
    const auto askFlusherToStop = [&] {
        {
            std::lock_guard lock(mutex_);
            flushStopping_ = true;
        }
        flushWake_.notify_one();
    };
    const auto stopFlusher = [&] {
        askFlusherToStop();
        if (flusher.joinable()) flusher.join();
    };
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || finishing_ || !queue_.empty(); });
        if (stopping_) {
            lock.unlock();
            stopFlusher();
            return;
        }
        if (queue_.empty()) {
            // finishing, everything written
            lock.unlock();
            // The sync starts the tail's writeback while the flushing thread still waits for
            // what it started.
            askFlusherToStop();
            const bool synced = ::fdatasync(fd_) == 0;
            const int syncError = errno;
            stopFlusher();
            const bool closedCleanly = ::close(fd_) == 0;
            const int closeError = errno;
            lock.lock();
            fd_ = -1;
            if (!synced)
                error_ = syncError;
            else if (!closedCleanly)
                error_ = closeError;
            closed_ = true;
            lock.unlock();
            signalChange();
            return;
        }
        const QByteArray chunk = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        qsizetype done = 0;
        int failure = 0;
        while (done < chunk.size()) {
            const ssize_t n = write_(fd_, chunk.constData() + done, size_t(chunk.size() - done));
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                failure = n < 0 ? errno : ENOSPC;
                break;
            }
            done += n;
            written_ += n;
        }
        waiting_ -= chunk.size();
        if (failure) {
            stopFlusher();
            lock.lock();
            error_ = failure;
            queue_.clear();
            waiting_ = 0;
            ::close(fd_);
            fd_ = -1;
            closed_ = true;
            lock.unlock();
            signalChange();
            return;
        }
        lock.lock();
        fileEnd_ += done;
        if (fileEnd_ - writebackStarted_ >= writebackWindow || fileEnd_ - flushedEnd_ > maxUnflushed)
            flushWake_.notify_one();
        // Past the bound the disk sets the pace.
        flushed_.wait(lock, [this] { return stopping_ || fileEnd_ - flushedEnd_ <= maxUnflushed; });
        lock.unlock();
        signalChange();
        lock.lock();
    }
}
