#pragma once

#include "app/loading/loop_wakeup.h"
#include "core/lists/xtream_categories.h"
#include "core/models/playlist.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class ParseWorkerCore;

// A body arriving in chunks. next() gives the next chunk, nothing at the end, or throws the
// stream's failure. The consumer pauses the source simply by not asking.
class ByteChunkStream {
public:
    virtual ~ByteChunkStream() = default;
    virtual QCoro::Task<std::optional<QByteArray>> next() = 0;
};

// The worker failed; the text never holds a link.
class ParseWorkerError : public std::runtime_error {
public:
    explicit ParseWorkerError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromUtf8(what()); }
};

// The UI-side handle of one background parse: chunks of a downloaded playlist go to a thread of
// its own, which parses them while the download runs and, given a snapshot path, writes the
// snapshot as it goes. The finished playlist (catalog built) is handed back by pointer. The
// snapshot is put in place only by commitSnapshot(), so a body that the caller rejects never
// replaces a saved copy. One worker serves one load; UI thread only.
class ParseWorker : public QObject {
    Q_OBJECT
public:
    // Points in the worker thread's life, for tests and benchmarks to observe or slow down.
    enum class Step { block, finish };

    struct Options {
        qsizetype batchBytes = 256 * 1024;      // chunks are sent in blocks of at least this much
        qint64 pauseAbove = 4 * 1024 * 1024;    // stop reading when this much is read but not parsed
        qint64 resumeBelow = 2 * 1024 * 1024;   // and read again below this
        std::function<void(Step)> onWorkerStep; // runs on the worker thread; may throw
    };

    using ProgressCallback = std::function<void(qint64 chunkLength, qint64 entries)>;

    // Starts the thread. `categories` regroup entries by the panel's categories, `cap` bounds the
    // entries kept, `snapshotPath` is where the snapshot goes (nothing: no snapshot; a path that
    // cannot be written: no snapshot either, and no failure).
    static std::unique_ptr<ParseWorker> start(std::optional<XtreamCategories> categories,
                                              std::optional<qint64> cap, std::optional<QString> snapshotPath,
                                              Options options);
    static std::unique_ptr<ParseWorker> start(std::optional<XtreamCategories> categories,
                                              std::optional<qint64> cap, std::optional<QString> snapshotPath)
    {
        return start(std::move(categories), cap, std::move(snapshotPath), Options());
    }
    ~ParseWorker() override;

    // Sends every chunk of the stream to the worker, in blocks, pausing the stream while too much
    // is waiting to be parsed. Completes when the stream has ended and every byte was parsed;
    // fails with the stream's failure, or with ParseWorkerError when the worker failed.
    // onProgress(chunk length, entries) follows every chunk, and once more with 0 at the end.
    QCoro::Task<void> feed(std::shared_ptr<ByteChunkStream> stream, ProgressCallback onProgress);

    // Parses what remains and gives the playlist; ParseWorkerError when the worker failed.
    QCoro::Task<PlaylistPtr> finish();

    // After finish(): puts the snapshot in place. False when there was no snapshot to write or
    // writing it failed (the worker has logged why); the saved copy is untouched then.
    QCoro::Task<bool> commitSnapshot();

    // Ends the worker early; an unfinished snapshot is thrown away and the saved copy stays.
    void dispose();

    // dispose(), then waits (a few seconds at most) until the worker has let go of everything,
    // so a failure is reported only once the unfinished snapshot's temporary file is gone.
    QCoro::Task<void> discard();

    qint64 bytesParsed() const { return m_bytesParsed; }
    qint64 entries() const { return m_entries; }

private:
    explicit ParseWorker(Options options);
    void send(std::function<void(ParseWorkerCore&)> call);
    void flush();
    void close();
    void onProgressed(qint64 bytesParsed, qint64 entries);
    void onFinished(PlaylistPtr playlist);
    void onCommitted(bool committed);
    void onFailed(const QString& text);
    void onCoreGone();

    Options m_options;
    QPointer<QThread> m_thread;
    QPointer<ParseWorkerCore> m_core;
    std::shared_ptr<std::atomic_bool> m_stop = std::make_shared<std::atomic_bool>(false);
    LoopWakeup m_wakeup;

    QList<QByteArray> m_batch;
    qsizetype m_batchBytes = 0;
    qint64 m_bytesRead = 0;
    qint64 m_bytesParsed = 0;
    qint64 m_entries = 0;
    PlaylistPtr m_result;
    std::optional<QString> m_failure;
    std::optional<bool> m_committed;
    bool m_closed = false;
    bool m_coreGone = false;
};
