#include "parse_worker.h"

#include "core/lists/xtream_category_refiner.h"
#include "core/m3u/m3u_chunked_parser.h"
#include "core/snapshots/playlist_snapshot_stream.h"
#include "core/util/console_log.h"
#include "core/util/url_redaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

namespace {

QString redactedWhat(const std::exception& error)
{
    return redactUrls(QString::fromUtf8(error.what()));
}

} // namespace

// Writes the snapshot on a thread of its own, beside the parse: entries reach it in batches and
// are encoded and compressed there, so the parse never waits for the file. Owns the stream; an
// uncommitted snapshot is thrown away with the pipe.
class SnapshotPipe {
public:
    explicit SnapshotPipe(std::unique_ptr<PlaylistSnapshotStream> stream)
        : m_stream(std::move(stream)), m_thread([this] { run(); })
    {
    }

    ~SnapshotPipe()
    {
        m_discard = true;
        drain();
    }

    void add(ChannelPtr channel)
    {
        m_batch.append(std::move(channel));
        if (m_batch.size() >= batchSize) handOver();
    }

    // Waits for every entry to be written, then puts the snapshot in place.
    bool commit(const QMap<QString, QString>& attributes, const QStringList& categoryOrder,
                const QStringList& epgUrls, qint64 omitted)
    {
        drain();
        return m_stream->commit(attributes, categoryOrder, epgUrls, omitted);
    }

    // Sends what was added so far without waiting for a full batch.
    void handOver()
    {
        if (m_batch.isEmpty()) return;
        {
            std::lock_guard lock(m_mutex);
            m_queue.push_back(std::exchange(m_batch, {}));
        }
        m_wake.notify_one();
    }

private:
    static constexpr qsizetype batchSize = 4096;

    void drain()
    {
        if (!m_thread.joinable()) return;
        handOver();
        {
            std::lock_guard lock(m_mutex);
            m_closed = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    void run()
    {
        for (;;) {
            QList<ChannelPtr> batch;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_queue.empty() || m_closed; });
                if (m_queue.empty()) return;
                batch = std::move(m_queue.front());
                m_queue.pop_front();
            }
            if (m_discard) continue;
            for (const ChannelPtr& channel : batch)
                m_stream->add(*channel);
        }
    }

    std::unique_ptr<PlaylistSnapshotStream> m_stream;
    QList<ChannelPtr> m_batch;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<QList<ChannelPtr>> m_queue;
    bool m_closed = false;
    std::atomic_bool m_discard = false;
    std::thread m_thread; // last: starts once everything above exists
};

// Lives on the worker thread and owns everything of the parse: the parser, the entries and the
// snapshot being written. Talks to the handle only through its queued signals.
class ParseWorkerCore : public QObject {
    Q_OBJECT
public:
    ParseWorkerCore(std::optional<XtreamCategories> categories, std::optional<qint64> cap,
                    std::optional<QString> snapshotPath, std::shared_ptr<std::atomic_bool> stop,
                    std::function<void(ParseWorker::Step)> onStep)
        : m_categories(std::move(categories)), m_cap(cap), m_snapshotPath(std::move(snapshotPath)),
          m_stop(std::move(stop)), m_onStep(std::move(onStep))
    {
    }

    void open()
    {
        // Queued at the start: a worker disposed before its thread got to it makes no file.
        if (m_stop->load()) return;
        m_total.start();
        try {
            if (m_snapshotPath) {
                if (auto stream = PlaylistSnapshotStream::open(*m_snapshotPath))
                    m_snapshot = std::make_unique<SnapshotPipe>(std::move(stream));
            }
            std::unique_ptr<CategoryRefiner> refiner;
            if (m_categories && !m_categories->isEmpty())
                refiner = std::make_unique<XtreamCategoryRefiner>(std::move(*m_categories));
            m_categories.reset();
            // Entries are kept even while the snapshot is written: the playlist is handed back
            // by pointer, and it still loads when the snapshot cannot be written.
            M3uAccumulator::Sink sink = [this](const ChannelPtr& channel) {
                m_channels.append(channel);
                if (m_snapshot) m_snapshot->add(channel);
            };
            m_parser = std::make_unique<M3uChunkedParser>(m_cap, std::move(sink), std::move(refiner));
        } catch (const std::exception& error) {
            fail(redactedWhat(error));
        }
    }

    void parse(const QList<QByteArray>& chunks)
    {
        if (m_failed || m_stop->load()) return;
        try {
            if (m_onStep) m_onStep(ParseWorker::Step::block);
            QElapsedTimer busy;
            busy.start();
            for (const QByteArray& chunk : chunks) {
                m_parser->add(chunk);
                m_bytes += chunk.size();
            }
            m_busyMs += busy.elapsed();
            emit progressed(m_bytes, m_channels.size());
        } catch (const std::exception& error) {
            fail(redactedWhat(error));
        }
    }

    void finish()
    {
        if (m_failed || m_stop->load()) return;
        try {
            if (m_onStep) m_onStep(ParseWorker::Step::finish);
            QElapsedTimer busy;
            busy.start();
            const PlaylistPtr parsed = m_parser->finish();
            m_busyMs += busy.elapsed();
            // The last entries go to the snapshot writer while the catalog is built.
            if (m_snapshot) m_snapshot->handOver();
            auto playlist =
                std::make_shared<const Playlist>(std::move(m_channels), parsed->omitted(), parsed->epgUrls(),
                                                 parsed->attributes(), parsed->categoryOrder());
            m_channels = {};
            m_parser.reset();
            QElapsedTimer catalog;
            catalog.start();
            playlist->catalog();
            consoleLine(QStringLiteral("Lista, en el hilo de análisis: ocupado %1 ms de %2 ms, reparto %3 ms")
                            .arg(m_busyMs)
                            .arg(m_total.elapsed())
                            .arg(catalog.elapsed()));
            m_playlist = playlist;
            emit finished(playlist);
        } catch (const std::exception& error) {
            fail(redactedWhat(error));
        }
    }

    void commit()
    {
        if (m_failed || m_stop->load()) return;
        bool committed = false;
        if (m_snapshot && m_playlist) {
            QElapsedTimer closing;
            closing.start();
            committed = m_snapshot->commit(m_playlist->attributes(), m_playlist->categoryOrder(),
                                           m_playlist->epgUrls(), m_playlist->omitted());
            consoleLine(QStringLiteral("Lista, en el hilo de análisis (streaming): ocupado %1 ms de %2 ms, "
                                       "cierre de la copia %3 ms")
                            .arg(m_busyMs)
                            .arg(m_total.elapsed())
                            .arg(closing.elapsed()));
        }
        m_snapshot.reset();
        m_playlist.reset();
        emit committedSnapshot(committed);
    }

signals:
    void progressed(qint64 bytesParsed, qint64 entries);
    void finished(PlaylistPtr playlist);
    void committedSnapshot(bool committed);
    void failed(QString text);

private:
    void fail(const QString& text)
    {
        m_failed = true;
        m_parser.reset();
        m_channels = {};
        m_snapshot.reset();
        emit failed(text);
    }

    std::optional<XtreamCategories> m_categories;
    std::optional<qint64> m_cap;
    std::optional<QString> m_snapshotPath;
    std::shared_ptr<std::atomic_bool> m_stop;
    std::function<void(ParseWorker::Step)> m_onStep;

    std::unique_ptr<SnapshotPipe> m_snapshot;
    std::unique_ptr<M3uChunkedParser> m_parser;
    QList<ChannelPtr> m_channels;
    PlaylistPtr m_playlist;
    qint64 m_bytes = 0;
    qint64 m_busyMs = 0;
    QElapsedTimer m_total;
    bool m_failed = false;
};

namespace {

// Every parse thread that has not been joined yet. A thread is joined and deleted once it has
// ended, and at the latest when the application object goes away, so that no parse thread is
// still running while the process tears down. UI thread only.
class ParseThreads {
public:
    static void add(QThread* thread, std::shared_ptr<std::atomic_bool> stop)
    {
        static const bool registered = [] {
            qAddPostRoutine(&ParseThreads::joinAll);
            return true;
        }();
        Q_UNUSED(registered);
        live().emplace(thread, std::move(stop));
        QObject::connect(
            thread, &QThread::finished, QCoreApplication::instance(), [thread] { join(thread); },
            Qt::QueuedConnection);
    }

private:
    static std::map<QThread*, std::shared_ptr<std::atomic_bool>>& live()
    {
        static std::map<QThread*, std::shared_ptr<std::atomic_bool>> threads;
        return threads;
    }

    static void join(QThread* thread)
    {
        if (live().erase(thread) == 0) return;
        thread->wait();
        delete thread;
    }

    static void joinAll()
    {
        auto threads = std::exchange(live(), {});
        for (auto& [thread, stop] : threads) {
            stop->store(true);
            thread->quit();
        }
        for (auto& [thread, stop] : threads) {
            thread->wait();
            delete thread;
        }
    }
};

} // namespace

ParseWorker::ParseWorker(Options options) : m_options(std::move(options)) {}

std::unique_ptr<ParseWorker> ParseWorker::start(std::optional<XtreamCategories> categories,
                                                std::optional<qint64> cap,
                                                std::optional<QString> snapshotPath, Options options)
{
    std::unique_ptr<ParseWorker> worker(new ParseWorker(std::move(options)));
    auto* core = new ParseWorkerCore(std::move(categories), cap, std::move(snapshotPath), worker->m_stop,
                                     worker->m_options.onWorkerStep);
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("parse-worker"));
    core->moveToThread(thread);
    // The core goes away with its thread, whenever that ends; the thread is joined by the keeper.
    QObject::connect(thread, &QThread::finished, core, &QObject::deleteLater);
    ParseThreads::add(thread, worker->m_stop);

    ParseWorker* handle = worker.get();
    connect(core, &ParseWorkerCore::progressed, handle, &ParseWorker::onProgressed, Qt::QueuedConnection);
    connect(core, &ParseWorkerCore::finished, handle, &ParseWorker::onFinished, Qt::QueuedConnection);
    connect(core, &ParseWorkerCore::committedSnapshot, handle, &ParseWorker::onCommitted,
            Qt::QueuedConnection);
    connect(core, &ParseWorkerCore::failed, handle, &ParseWorker::onFailed, Qt::QueuedConnection);
    // Sent once the core and its snapshot writer are gone, so their temporary file is too.
    connect(core, &QObject::destroyed, handle, &ParseWorker::onCoreGone, Qt::QueuedConnection);

    worker->m_thread = thread;
    worker->m_core = core;
    thread->start();
    worker->send([](ParseWorkerCore& c) { c.open(); });
    return worker;
}

ParseWorker::~ParseWorker()
{
    dispose();
}

void ParseWorker::send(std::function<void(ParseWorkerCore&)> call)
{
    if (m_closed || !m_core) return;
    ParseWorkerCore* core = m_core;
    QMetaObject::invokeMethod(
        core, [core, call = std::move(call)] { call(*core); }, Qt::QueuedConnection);
}

void ParseWorker::flush()
{
    if (m_batch.isEmpty()) return;
    send([chunks = std::exchange(m_batch, {})](ParseWorkerCore& core) { core.parse(chunks); });
    m_batchBytes = 0;
}

QCoro::Task<void> ParseWorker::feed(std::shared_ptr<ByteChunkStream> stream, ProgressCallback onProgress)
{
    const auto backlog = [this] { return m_bytesRead - m_bytesParsed; };
    for (;;) {
        if (m_failure) throw ParseWorkerError(*m_failure);
        if (m_closed) co_return;
        QCoro::Task<std::optional<QByteArray>> pulling = stream->next();
        std::optional<QByteArray> chunk = co_await pulling;
        if (m_closed) co_return;
        if (!chunk) break;
        const qsizetype length = chunk->size();
        m_bytesRead += length;
        // The chunks travel as they are, back to back in one message: no bytes are copied.
        m_batch.append(std::move(*chunk));
        m_batchBytes += length;
        if (m_batchBytes >= m_options.batchBytes) flush();
        if (onProgress) onProgress(length, m_entries);
        if (backlog() > m_options.pauseAbove) {
            flush();
            while (backlog() >= m_options.resumeBelow && !m_failure && !m_closed)
                co_await m_wakeup.wait();
        }
    }
    flush();
    while (m_bytesParsed < m_bytesRead && !m_failure && !m_closed)
        co_await m_wakeup.wait();
    if (m_failure) throw ParseWorkerError(*m_failure);
    if (onProgress && !m_closed) onProgress(0, m_entries);
}

QCoro::Task<PlaylistPtr> ParseWorker::finish()
{
    flush();
    send([](ParseWorkerCore& core) { core.finish(); });
    while (!m_result && !m_failure && !m_closed)
        co_await m_wakeup.wait();
    if (m_failure) throw ParseWorkerError(*m_failure);
    if (!m_result) throw ParseWorkerError(QStringLiteral("el análisis terminó sin lista"));
    co_return m_result;
}

QCoro::Task<bool> ParseWorker::commitSnapshot()
{
    send([](ParseWorkerCore& core) { core.commit(); });
    while (!m_committed && !m_failure && !m_closed)
        co_await m_wakeup.wait();
    const bool committed = m_committed.value_or(false);
    close();
    co_return committed;
}

void ParseWorker::dispose()
{
    m_stop->store(true);
    close();
}

QCoro::Task<void> ParseWorker::discard()
{
    dispose();
    // The thread ends after the block it is parsing and the batch being written: a short wait.
    QTimer deadline;
    deadline.setSingleShot(true);
    connect(&deadline, &QTimer::timeout, this, [this] { m_wakeup.notify(); });
    deadline.start(5000);
    while (!m_coreGone && deadline.isActive())
        co_await m_wakeup.wait();
}

void ParseWorker::close()
{
    if (m_closed) return;
    m_closed = true;
    // The results no longer matter; only the core's end is still awaited by discard().
    if (m_core) {
        disconnect(m_core, &ParseWorkerCore::progressed, this, nullptr);
        disconnect(m_core, &ParseWorkerCore::finished, this, nullptr);
        disconnect(m_core, &ParseWorkerCore::committedSnapshot, this, nullptr);
        disconnect(m_core, &ParseWorkerCore::failed, this, nullptr);
    }
    if (m_thread) m_thread->quit();
    m_thread = nullptr;
    m_wakeup.notify();
}

void ParseWorker::onProgressed(qint64 bytesParsed, qint64 entries)
{
    m_bytesParsed = bytesParsed;
    m_entries = entries;
    m_wakeup.notify();
}

void ParseWorker::onFinished(PlaylistPtr playlist)
{
    m_result = std::move(playlist);
    m_wakeup.notify();
}

void ParseWorker::onCommitted(bool committed)
{
    m_committed = committed;
    m_wakeup.notify();
}

void ParseWorker::onCoreGone()
{
    m_coreGone = true;
    m_wakeup.notify();
}

void ParseWorker::onFailed(const QString& text)
{
    m_failure = text;
    m_wakeup.notify();
}

#include "parse_worker.moc"
