#include "app/downloads/http_download.h"

#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <deque>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "app/loading/capped_get.h"
#include "app/loading/loop_wakeup.h"
#include "app/loading/provider_network.h"
#include "core/downloads/download_file_name.h"
#include "core/util/header_text.h"

namespace {

// Bytes handed to the writer and not yet on disk; the reply's own buffer stays small, so a slow
// disk slows the socket instead of filling memory.
constexpr qint64 maxWaitingBytes = qint64(1) << 20;
constexpr qint64 downloadReplyBufferBytes = qint64(512) << 10;

// Progress on the transfer's thread; `step` marks a count of bytes that may be merged with the
// next one of the same total while the caller is behind.
using TransferProgress = std::function<void(qint64 bytes, std::optional<qint64> total, bool step)>;

struct AttemptOutcome {
    std::optional<HttpDownloadResult> result;
    bool restart = false; // the part was not a prefix of this answer: start over from zero
    // The body ended without a known length. Qt finishes such a reply without error when the
    // server closes early (a body delimited by the close, or a chunked one cut between two
    // chunks), so its end is asked again before it is trusted.
    bool endUnconfirmed = false;
};

struct ContentRange {
    std::optional<qint64> start;
    std::optional<qint64> total;
};

// "bytes 100-199/1000", "bytes 100-199/*", "bytes */1000".
ContentRange parseContentRange(const QByteArray& header)
{
    ContentRange range;
    static const QRegularExpression totalPattern(QStringLiteral("/(\\d+)\\s*$"));
    static const QRegularExpression startPattern(QStringLiteral("^\\s*bytes\\s+(\\d+)-"),
                                                 QRegularExpression::CaseInsensitiveOption);
    const QString text = QString::fromLatin1(header);
    bool ok = false;
    if (const auto match = totalPattern.match(text); match.hasMatch()) {
        const qint64 total = match.captured(1).toLongLong(&ok);
        if (ok) range.total = total;
    }
    if (const auto match = startPattern.match(text); match.hasMatch()) {
        const qint64 start = match.captured(1).toLongLong(&ok);
        if (ok) range.start = start;
    }
    return range;
}

std::optional<QString> responseMediaType(const QByteArray& contentType)
{
    const QByteArray raw = contentType.trimmed();
    if (raw.isEmpty()) return std::nullopt;
    const qsizetype semicolon = raw.indexOf(';');
    const QByteArray type = (semicolon < 0 ? raw : raw.left(semicolon)).trimmed().toLower();
    return QString::fromLatin1(type.isEmpty() ? raw : type);
}

qint64 existingPartLength(const QString& part)
{
    struct stat info {};
    if (::lstat(QFile::encodeName(part).constData(), &info) != 0 || !S_ISREG(info.st_mode)) return 0;
    return info.st_size;
}

bool isForbiddenEntryHeader(const QString& name)
{
    static const char* const forbidden[] = {"host",       "content-length", "transfer-encoding",
                                            "connection", "range",          "accept-encoding"};
    for (const char* header : forbidden)
        if (name.compare(QLatin1String(header), Qt::CaseInsensitive) == 0) return true;
    return false;
}

QNetworkRequest downloadRequest(const QString& url, const QMap<QString, QString>& headers, qint64 have)
{
    QNetworkRequest request = providerRequest(QUrl(url));
    for (auto it = headers.cbegin(); it != headers.cend(); ++it) {
        const QString name = it.key().trimmed();
        if (!isHeaderToken(name) || !isSafeHeaderPart(it.value()) || isForbiddenEntryHeader(name)) continue;
        request.setRawHeader(name.toLatin1(), it.value().toUtf8());
    }
    request.setRawHeader("Accept-Encoding", "identity");
    if (have > 0) request.setRawHeader("Range", "bytes=" + QByteArray::number(have) + "-");
    return request;
}

// A request in flight, stoppable through the token until it ends, whichever way.
struct OpenDownload {
    std::unique_ptr<QNetworkAccessManager> network;
    std::unique_ptr<CappedReply> fetch;
    std::shared_ptr<DownloadAbort> abort;
    ~OpenDownload() { abort->setClient({}); }
};

std::unique_ptr<OpenDownload> openDownload(const QString& url, const QMap<QString, QString>& headers, qint64 have,
                                           std::shared_ptr<DownloadAbort> abort, FetchLimits limits)
{
    auto open = std::make_unique<OpenDownload>();
    open->network = createProviderNetwork();
    FetchOptions options;
    options.limits = limits;
    options.readBuffer = downloadReplyBufferBytes;
    open->fetch = std::make_unique<CappedReply>(*open->network, downloadRequest(url, headers, have), options);
    CappedReply* const client = open->fetch.get();
    abort->setClient([client] { client->abort(); });
    open->abort = std::move(abort);
    return open;
}

// One request. Throws DownloadError and DownloadAborted (mapped from whatever failed).
QCoro::Task<AttemptOutcome> attemptDownload(QString url, QMap<QString, QString> headers, QString part,
                                            TransferProgress onProgress, std::shared_ptr<DownloadAbort> abort,
                                            std::optional<qint64> knownTotal, bool allowRestart,
                                            HttpDownloadOptions options)
{
    if (abort->aborted()) throw *abort->aborted();
    qint64 have = existingPartLength(part);

    FetchLimits limits;
    limits.connect = options.connectLimit;
    limits.stall = options.idleLimit;
    const std::unique_ptr<OpenDownload> open = openDownload(url, headers, have, abort, limits);
    CappedReply& fetch = *open->fetch;
    QNetworkReply* const client = &fetch.reply();

    std::unique_ptr<PartFileWriter> writer;
    std::optional<QString> contentType;
    std::optional<qint64> total;
    qint64 reported = -1;
    std::exception_ptr failure;
    try {
        for (;;) {
            if (abort->aborted()) throw *abort->aborted();
            if (fetch.stopped()) throw DownloadError(DownloadFailure::network);
            if (!writer) {
                if (!fetch.headArrived()) {
                    // A redirect that is not followed tells its error before the reply finishes:
                    // its status is known only then.
                    if (client->isFinished() || (client->error() != QNetworkReply::NoError && !fetch.status()))
                        throw DownloadError(DownloadFailure::network);
                    co_await fetch.changed();
                    continue;
                }
                const int status = *fetch.status();
                contentType = responseMediaType(client->rawHeader("Content-Type"));
                const ContentRange range = parseContentRange(client->rawHeader("Content-Range"));
                if (status == 416 && have > 0) {
                    if (range.total == have) {
                        onProgress(have, have, false);
                        co_return AttemptOutcome{HttpDownloadResult{have, contentType}, false};
                    }
                    if (allowRestart) co_return AttemptOutcome{std::nullopt, true};
                    throw DownloadError(DownloadFailure::http, 416);
                }
                if (status != 200 && status != 206) throw DownloadError(DownloadFailure::http, status);
                if (isNotVideoContentType(contentType)) throw DownloadError(DownloadFailure::notVideo);
                const QVariant lengthValue = client->header(QNetworkRequest::ContentLengthHeader);
                const std::optional<qint64> length =
                    lengthValue.isValid() ? std::optional(lengthValue.toLongLong()) : std::nullopt;
                bool append = false;
                if (status == 206) {
                    if (have > 0 && range.start == have) {
                        append = true;
                        if (knownTotal && range.total && *range.total != *knownTotal) {
                            // The file changed on the server since the part was written.
                            if (allowRestart) co_return AttemptOutcome{std::nullopt, true};
                            throw DownloadError(DownloadFailure::http, 206);
                        }
                    } else if (!(range.start == 0 || (have == 0 && !range.start))) {
                        // Another start than the part's end: splicing would corrupt the file.
                        if (allowRestart && have > 0) co_return AttemptOutcome{std::nullopt, true};
                        throw DownloadError(DownloadFailure::http, 206);
                    }
                }
                if (!append) have = 0;
                if (status == 206)
                    total = range.total ? range.total : length ? std::optional(have + *length) : std::nullopt;
                else
                    total = length;
                writer = std::make_unique<PartFileWriter>(
                    part, append, [&fetch] { fetch.wake(); }, options.write);
                onProgress(have, total, false);
                reported = 0;
            }

            if (const std::optional<int> error = writer->error())
                throw DownloadError(failureOfFileError(*error));
            qint64 room = maxWaitingBytes - writer->waiting();
            while (room > 0 && client->bytesAvailable() > 0) {
                const QByteArray piece = fetch.read(room);
                if (piece.isEmpty()) break;
                room -= piece.size();
                writer->push(piece);
            }
            if (writer->written() != reported) {
                reported = writer->written();
                fetch.keepAlive();
                onProgress(have + reported, total, true);
            }
            if (client->error() != QNetworkReply::NoError && client->bytesAvailable() == 0)
                throw DownloadError(DownloadFailure::network);
            if (fetch.ended()) {
                writer->finish();
                if (writer->closed()) {
                    if (const std::optional<int> error = writer->error())
                        throw DownloadError(failureOfFileError(*error));
                    const qint64 bytes = have + writer->written();
                    if (total && bytes != *total) throw DownloadError(DownloadFailure::network);
                    co_return AttemptOutcome{HttpDownloadResult{bytes, contentType}, false, !total};
                }
            }
            co_await fetch.changed();
        }
    } catch (const DownloadAborted&) {
        failure = std::current_exception();
    } catch (const DownloadError&) {
        failure = std::current_exception();
    } catch (...) {
        failure = std::make_exception_ptr(DownloadError(DownloadFailure::network));
    }

    // What was received reaches the disk before the failure is reported.
    fetch.abort();
    if (writer && !writer->closed()) {
        writer->finish();
        while (!writer->closed())
            co_await fetch.changed();
        if (writer->written() != reported) onProgress(have + writer->written(), total, true);
    }
    if (abort->aborted()) throw *abort->aborted();
    std::rethrow_exception(failure);
}

enum class BodyEnd { complete, cut, unknown };

// Asks for the bytes after `have`: a 416 says the body ended there, a 206 from `have` says it
// was cut; a whole answer (200) tells by its length when it has one. Anything else (an error,
// no answer in time) tells nothing.
QCoro::Task<BodyEnd> confirmBodyEnd(QString url, QMap<QString, QString> headers, qint64 have,
                                    std::shared_ptr<DownloadAbort> abort, HttpDownloadOptions options)
{
    if (abort->aborted()) throw *abort->aborted();
    FetchLimits limits;
    limits.total = options.connectLimit + options.idleLimit;
    const std::unique_ptr<OpenDownload> open = openDownload(url, headers, have, abort, limits);
    CappedReply& fetch = *open->fetch;
    QNetworkReply* const client = &fetch.reply();
    BodyEnd end = BodyEnd::unknown;
    for (;;) {
        if (abort->aborted() || fetch.stopped()) break;
        if (fetch.headArrived()) {
            const int status = *fetch.status();
            const ContentRange range = parseContentRange(client->rawHeader("Content-Range"));
            const QVariant length = client->header(QNetworkRequest::ContentLengthHeader);
            if (status == 416)
                end = !range.total || *range.total == have ? BodyEnd::complete : BodyEnd::cut;
            else if (status == 206 && range.start == have)
                end = BodyEnd::cut;
            else if (status == 200 && length.isValid())
                end = length.toLongLong() == have ? BodyEnd::complete : BodyEnd::cut;
            break;
        }
        if (client->isFinished()) break;
        co_await fetch.changed();
    }
    fetch.abort();
    if (abort->aborted()) throw *abort->aborted();
    co_return end;
}

// The whole transfer, restart and confirmation included, on the thread that runs it.
QCoro::Task<HttpDownloadResult> transferHere(QString url, QMap<QString, QString> headers, QString part,
                                             TransferProgress onProgress, std::shared_ptr<DownloadAbort> abort,
                                             std::optional<qint64> knownTotal, bool allowRestart,
                                             HttpDownloadOptions options)
{
    QCoro::Task<AttemptOutcome> attempt =
        attemptDownload(url, headers, part, onProgress, abort, knownTotal, allowRestart, options);
    AttemptOutcome outcome = co_await std::move(attempt);
    if (outcome.result && outcome.endUnconfirmed) {
        QCoro::Task<BodyEnd> asking = confirmBodyEnd(url, headers, outcome.result->bytes, abort, options);
        switch (co_await std::move(asking)) {
        case BodyEnd::complete: break;
        case BodyEnd::cut: throw DownloadError(DownloadFailure::network);
        case BodyEnd::unknown: throw DownloadError(DownloadFailure::unconfirmedEnd);
        }
    }
    if (outcome.result) co_return *outcome.result;
    ::unlink(QFile::encodeName(part).constData());
    QCoro::Task<HttpDownloadResult> again =
        transferHere(url, headers, part, onProgress, abort, std::nullopt, false, options);
    co_return co_await std::move(again);
}

struct TransferReport {
    qint64 bytes = 0;
    std::optional<qint64> total;
    bool step = false;
};

// What the transfer's thread hands to the caller's: reports in order, then the end. Posting
// goes to the caller's receiver while the caller is there.
struct TransferChannel {
    std::mutex mutex;
    std::deque<TransferReport> reports;
    std::optional<HttpDownloadResult> result;
    std::exception_ptr failure;
    bool done = false;
    bool callerGone = false;
    bool threadEnding = false; // nothing may be posted to the transfer's host any more
    bool drainPosted = false;
    QObject* receiver = nullptr;    // the caller's, on its thread
    std::function<void()> drain;    // runs there

    // With the mutex held.
    void post()
    {
        if (drainPosted || callerGone) return;
        drainPosted = true;
        QMetaObject::invokeMethod(receiver, drain, Qt::QueuedConnection);
    }

    // Counts of bytes are merged until the next post; the first report of a total and every
    // other kind are kept as they are and posted at once.
    void report(qint64 bytes, std::optional<qint64> total, bool step)
    {
        std::lock_guard lock(mutex);
        if (step && !reports.empty() && reports.back().step && reports.back().total == total)
            reports.back().bytes = bytes;
        else
            reports.push_back({bytes, total, step});
        if (!step) post();
    }

    void flush()
    {
        std::lock_guard lock(mutex);
        if (!reports.empty()) post();
    }
};

// Counts of bytes reach the caller at most every this often: a UI thread hears a download a few
// times a second, never once per chunk.
constexpr std::chrono::milliseconds downloadProgressInterval{100};

// On the transfer's thread: posts merged counts no more often than downloadProgressInterval, and
// the last one before a pause in the flow once the interval has passed.
class DownloadProgressPacer {
public:
    explicit DownloadProgressPacer(std::shared_ptr<TransferChannel> channel) : channel_(std::move(channel))
    {
        later_.setSingleShot(true);
        // A coarse timer may fire a little early, which would post sooner than the interval.
        later_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&later_, &QTimer::timeout, &later_, [this] { post(); });
    }

    void report(qint64 bytes, std::optional<qint64> total, bool step)
    {
        channel_->report(bytes, total, step);
        if (!step) {
            sincePost_.start();
            return;
        }
        const std::chrono::milliseconds since{sincePost_.isValid() ? sincePost_.elapsed()
                                                                   : downloadProgressInterval.count()};
        if (since >= downloadProgressInterval)
            post();
        else if (!later_.isActive())
            later_.start(downloadProgressInterval - since);
    }

private:
    void post()
    {
        later_.stop();
        sincePost_.start();
        channel_->flush();
    }

    std::shared_ptr<TransferChannel> channel_;
    QElapsedTimer sincePost_;
    QTimer later_;
};

// Holds the transfer's coroutine on its thread until that thread ends.
class TransferHost : public QObject {
public:
    std::optional<QCoro::Task<void>> task;
};

QCoro::Task<void> runTransfer(QString url, QMap<QString, QString> headers, QString part,
                              std::shared_ptr<DownloadAbort> abort, std::optional<qint64> knownTotal,
                              bool allowRestart, HttpDownloadOptions options,
                              std::shared_ptr<TransferChannel> channel)
{
    std::optional<HttpDownloadResult> result;
    std::exception_ptr failure;
    try {
        DownloadProgressPacer pacer(channel);
        TransferProgress onProgress = [&pacer](qint64 bytes, std::optional<qint64> total, bool step) {
            pacer.report(bytes, total, step);
        };
        auto transfer = transferHere(url, headers, part, onProgress, abort, knownTotal, allowRestart, options);
        result = co_await std::move(transfer);
    } catch (...) {
        failure = std::current_exception();
    }
    std::lock_guard lock(channel->mutex);
    channel->result = result;
    channel->failure = failure;
    channel->done = true;
    channel->post();
    // The thread ends with the transfer, whether or not the caller is still there to hear it.
    channel->threadEnding = true;
    QThread::currentThread()->quit();
}

} // namespace

QCoro::Task<HttpDownloadResult> downloadToPart(QString url, QMap<QString, QString> headers, QString part,
                                               DownloadProgress onProgress,
                                               std::shared_ptr<DownloadAbort> abort,
                                               std::optional<qint64> knownTotal, bool allowRestart,
                                               HttpDownloadOptions options)
{
    if (!onProgress) onProgress = [](qint64, std::optional<qint64>) {};
    if (!abort) abort = std::make_shared<DownloadAbort>();
    if (abort->aborted()) throw *abort->aborted();

    // The transfer runs on a thread of its own: the client's per-chunk work, the reads and the
    // hand-over to the writer never take turns with the UI's event loop.
    LoopWakeup wakeup;
    QObject receiver;
    auto channel = std::make_shared<TransferChannel>();
    channel->receiver = &receiver;
    channel->drain = [&channel = *channel, &onProgress, &wakeup] {
        std::deque<TransferReport> reports;
        bool done = false;
        {
            std::lock_guard lock(channel.mutex);
            reports.swap(channel.reports);
            channel.drainPosted = false;
            done = channel.done;
        }
        for (const TransferReport& report : reports)
            onProgress(report.bytes, report.total);
        // Only the end wakes the waiting coroutine.
        if (done) wakeup.notify();
    };
    auto* thread = new QThread;
    thread->setObjectName(QStringLiteral("download"));
    auto* host = new TransferHost;
    host->moveToThread(thread);
    QObject::connect(thread, &QThread::finished, host, &QObject::deleteLater);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();

    // The caller's token stops the transfer on its thread; the transfer's own token is only
    // touched there.
    auto transferAbort = std::make_shared<DownloadAbort>();
    const auto stopTransfer = [host, transferAbort, &channel = *channel](bool keepRecord) {
        std::lock_guard lock(channel.mutex);
        if (channel.threadEnding) return;
        QMetaObject::invokeMethod(
            host, [transferAbort, keepRecord] { transferAbort->abort(keepRecord); }, Qt::QueuedConnection);
    };
    abort->setClient([stopTransfer, token = abort.get()] {
        stopTransfer(!token->aborted() || token->aborted()->keepRecord());
    });
    // However this coroutine ends, a transfer still running is stopped.
    const auto release = qScopeGuard([&] {
        abort->setClient({});
        stopTransfer(false);
        std::lock_guard lock(channel->mutex);
        channel->callerGone = true;
    });
    QMetaObject::invokeMethod(
        host,
        [=] {
            host->task.emplace(
                runTransfer(url, headers, part, transferAbort, knownTotal, allowRestart, options, channel));
        },
        Qt::QueuedConnection);

    for (;;) {
        {
            std::lock_guard lock(channel->mutex);
            if (channel->done && channel->reports.empty()) break;
        }
        co_await wakeup.wait();
    }
    if (channel->failure) std::rethrow_exception(channel->failure);
    co_return *channel->result;
}

DownloadTransfer httpDownloadTransfer(HttpDownloadOptions options)
{
    return [options](QString url, QMap<QString, QString> headers, QString part, DownloadProgress onProgress,
                     std::shared_ptr<DownloadAbort> abort, std::optional<qint64> knownTotal) {
        return downloadToPart(std::move(url), std::move(headers), std::move(part), std::move(onProgress),
                              std::move(abort), knownTotal, true, options);
    };
}
