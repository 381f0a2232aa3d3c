#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <sys/types.h>
#include <thread>

// Writes a download's body into its partial file on a thread of its own, so a slow disk never
// holds the UI thread. The file is opened without following a link, created 0600, and must be
// a regular file. Chunks are handed over in order with push; whoever pushes keeps waiting()
// bounded. onChange runs on the creating thread after bytes were written, after an error and
// once the file is closed. A second thread pushes what was written on to the disk as it comes,
// so a disk that pauses does not pause the writes, and the final sync has little left.
class PartFileWriter {
public:
    // How bytes reach the file (the system's write by default; tests inject failures).
    using WriteCall = std::function<ssize_t(int fd, const char* data, size_t size)>;

    // Creates the folder with its parents and opens the file, appending or truncated. Throws
    // DownloadError (noSpace or fileSystem).
    PartFileWriter(const QString& path, bool append, std::function<void()> onChange, WriteCall write = {});
    // Drops what still waits, after the write in progress.
    ~PartFileWriter();
    PartFileWriter(const PartFileWriter&) = delete;
    PartFileWriter& operator=(const PartFileWriter&) = delete;

    void push(QByteArray chunk);
    // No more chunks: what waits is written, flushed to disk, and the file closed.
    void finish();

    qint64 waiting() const { return waiting_.load(); }
    qint64 written() const { return written_.load(); }
    // The file is closed: after finish, or after a failed write.
    bool closed() const { return closed_.load(); }
    // The system error of a failed write or flush.
    std::optional<int> error() const;

private:
    void run();
    void signalChange();
    // The flushing thread: starts writeback of what was written and waits for older writeback.
    void flushWrites();

    int fd_ = -1;
    WriteCall write_;
    std::function<void()> onChange_;
    QObject notifier_; // lives on the creating thread; posted changes die with it
    std::atomic<bool> changePosted_{false};
    std::atomic<qint64> waiting_{0};
    std::atomic<qint64> written_{0};
    std::atomic<bool> closed_{false};
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<QByteArray> queue_;
    bool finishing_ = false;
    bool stopping_ = false;
    std::optional<int> error_;
    // File offsets, under the mutex: the end written, the end whose writeback was started, and
    // the end whose writeback is done.
    off_t fileEnd_ = 0;
    off_t writebackStarted_ = 0;
    off_t flushedEnd_ = 0;
    bool flushStopping_ = false;
    std::condition_variable flushWake_; // the flushing thread waits for writes
    std::condition_variable flushed_;   // the writing thread waits for the flushing one
    std::thread thread_;
};
