#include "app/downloads/http_download.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "app/loading/capped_get.h"
#include "app/loading/provider_network.h"
#include "core/downloads/download_file_name.h"
#include "core/util/header_text.h"

namespace {

// Bytes handed to the writer and not yet on disk; the reply's own buffer stays small, so a slow
// disk slows the socket instead of filling memory.
constexpr qint64 maxWaitingBytes = qint64(4) << 20;
constexpr qint64 downloadReplyBufferBytes = qint64(512) << 10;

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
                                            DownloadProgress onProgress, std::shared_ptr<DownloadAbort> abort,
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
                    if (client->isFinished() || client->error() != QNetworkReply::NoError)
                        throw DownloadError(DownloadFailure::network);
                    co_await fetch.changed();
                    continue;
                }
                const int status = *fetch.status();
                contentType = responseMediaType(client->rawHeader("Content-Type"));
                const ContentRange range = parseContentRange(client->rawHeader("Content-Range"));
                if (status == 416 && have > 0) {
                    if (range.total == have) {
                        onProgress(have, have);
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
                onProgress(have, total);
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
                onProgress(have + reported, total);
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
        if (onProgress && writer->written() != reported) onProgress(have + writer->written(), total);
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

} // namespace

QCoro::Task<HttpDownloadResult> downloadToPart(QString url, QMap<QString, QString> headers, QString part,
                                               DownloadProgress onProgress,
                                               std::shared_ptr<DownloadAbort> abort,
                                               std::optional<qint64> knownTotal, bool allowRestart,
                                               HttpDownloadOptions options)
{
    if (!onProgress) onProgress = [](qint64, std::optional<qint64>) {};
    if (!abort) abort = std::make_shared<DownloadAbort>();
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
        downloadToPart(url, headers, part, onProgress, abort, std::nullopt, false, options);
    co_return co_await std::move(again);
}

DownloadTransfer httpDownloadTransfer(HttpDownloadOptions options)
{
    return [options](QString url, QMap<QString, QString> headers, QString part, DownloadProgress onProgress,
                     std::shared_ptr<DownloadAbort> abort, std::optional<qint64> knownTotal) {
        return downloadToPart(std::move(url), std::move(headers), std::move(part), std::move(onProgress),
                              std::move(abort), knownTotal, true, options);
    };
}
