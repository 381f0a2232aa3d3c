#include "http_playlist_loader.h"

#include "app/loading/gunzip_if_needed.h"
#include "app/loading/capped_get.h"
#include "app/loading/loop_wakeup.h"
#include "app/loading/provider_network.h"
#include "core/models/text_rules.h"
#include "core/sources/xtream_source.h"
#include "core/util/console_log.h"
#include "core/util/url_redaction.h"

#include <QElapsedTimer>
#include <QFile>
#include <QHostInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QUrlQuery>

namespace {

using Failure = PlaylistLoadFailure;

// Body bytes the client may hold while the parser is behind; beyond this it stops reading
// from the connection.
constexpr qint64 replyBufferBytes = 1024 * 1024;
constexpr qsizetype sniffBytes = 512;
// A NUL byte this early means the body is no text at all (a binary file, an archive).
constexpr qint64 textCheckBytes = 4096;
// Most inflated bytes handed on at once, so a small compressed chunk cannot become gigabytes
// in one piece.
constexpr qsizetype inflatePieceBytes = 1024 * 1024;
// Compressed bytes inflated at once.
constexpr qint64 compressedReadBytes = 64 * 1024;
// A panel's login answer is a small JSON object; anything larger is no answer.
constexpr qint64 loginAnswerBytes = 1024 * 1024;

std::chrono::milliseconds sinceStart(const QElapsedTimer& clock)
{
    return std::chrono::milliseconds(clock.elapsed());
}

// The process's peak resident memory in whole megabytes, or nothing when the system does not
// tell.
std::optional<qint64> peakResidentMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return std::nullopt;
    // A /proc file has no size: read it to its end rather than asking where that is.
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray& line : lines)
        if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toLongLong() / 1024;
    return std::nullopt;
}

QString sniffedText(const QByteArray& sniff)
{
    const QString text = QString::fromUtf8(sniff);
    qsizetype start = 0;
    while (start < text.size() && isTrimSpace(text[start].unicode()))
        ++start;
    return text.sliced(start).toLower();
}

} // namespace

struct HttpPlaylistLoader::Shared {
    Options options;
    std::unique_ptr<QNetworkAccessManager> network;
    std::shared_ptr<CancellationSignal> current;

    QNetworkAccessManager& client()
    {
        if (!network) network = createProviderNetwork();
        return *network;
    }
};

// One load: its source, its cancellation signal, its clock and what it has reported.
struct HttpPlaylistLoader::Run {
    std::shared_ptr<Shared> shared;
    PlaylistSourcePtr source;
    ProgressCallback onProgress;
    std::optional<QString> snapshotPath;
    std::optional<XtreamCategories> categories;
    std::shared_ptr<CancellationSignal> cancel;
    Limits limits;

    QElapsedTimer clock;
    QTimer slowNotice;
    bool bodyArrived = false;
    LoadProgressMeter meter;
    QElapsedTimer sinceReport; // invalid until the first report
    qint64 bytes = 0;
    qint64 entries = 0;
    std::optional<qint64> total;

    void progress(PlaylistLoadStage stage, qint64 bytesNow, std::optional<qint64> totalNow, double fraction)
    {
        if (onProgress) onProgress(PlaylistLoadProgress{stage, entries, bytesNow, totalNow, fraction});
    }

    void report(PlaylistLoadStage stage, bool force)
    {
        const qint64 intervalNs = std::chrono::nanoseconds(limits.progressInterval).count();
        if (!force && sinceReport.isValid() && sinceReport.nsecsElapsed() < intervalNs) return;
        sinceReport.start();
        const LoadPhase phase =
            stage == PlaylistLoadStage::processing ? LoadPhase::processing : LoadPhase::downloading;
        progress(stage, bytes, total, meter.update(bytes, phase, total));
    }

    void markBodyArrived()
    {
        bodyArrived = true;
        slowNotice.stop();
    }
};

namespace {

// The response body as a stream of chunks, read only when asked for: while the parser is
// behind, nothing is read and the client's bounded buffer holds the connection back. Keeps the
// first bytes for the final check, fails after the idle limit without a chunk, and fails with
// `cancelled` as soon as the load is cancelled. A failure the client reports without finishing
// the reply ends the body at once. A body that begins with the gzip magic (Content-Encoding or a
// ".m3u.gz" link alike: the client inflates nothing) is inflated here within the inflation
// limits, past which it fails as `interrupted`; one whose first kilobytes hold a NUL byte is no
// playlist and fails as `invalid`. `declared` is the length the headers announced for the bytes
// on the wire; `encoded` says the headers announced a Content-Encoding, so the body must be gzip.
class ReplyBodyStream : public ByteChunkStream {
public:
    ReplyBodyStream(CappedReply& fetch, std::shared_ptr<CancellationSignal> cancel,
                    std::chrono::milliseconds idleLimit, std::optional<qint64> declared, bool encoded)
        : m_fetch(fetch), m_reply(&fetch.reply()), m_cancel(std::move(cancel)), m_declared(declared),
          m_encoded(encoded), m_subscription(*m_cancel, [this] { m_fetch.wake(); })
    {
        m_fetch.setStallLimit(idleLimit);
    }

    QCoro::Task<std::optional<QByteArray>> next() override
    {
        for (;;) {
            if (m_cancel->isFired()) throw PlaylistLoadException(Failure::cancelled);
            if (!m_inflated.isEmpty()) co_return deliver(takeInflated());
            if (m_fetch.stopped()) throw PlaylistLoadException(Failure::timeout);
            const qint64 available = m_reply->bytesAvailable();
            if (available > 0) {
                // Compressed bytes are taken a little at a time: what one read inflates to is
                // held until it is handed on.
                QByteArray chunk = m_fetch.read(m_gunzip ? std::min(available, compressedReadBytes) : available);
                m_received += chunk.size();
                if (!m_kindKnown) {
                    // Two bytes decide whether the body is gzip data.
                    m_head += chunk;
                    if (m_head.size() < 2) continue;
                    chunk = std::exchange(m_head, {});
                    decideKind(chunk);
                }
                if (!m_gunzip) co_return deliver(std::move(chunk));
                inflate([&] { m_gunzip->feed(std::string_view(chunk.constData(), size_t(chunk.size()))); });
                continue;
            }
            const QNetworkReply::NetworkError error = m_reply->error();
            if (error != QNetworkReply::NoError) {
                // Damaged compressed data, or a broken transfer encoding.
                if (error == QNetworkReply::UnknownContentError || error == QNetworkReply::ProtocolFailure)
                    throw PlaylistLoadException(Failure::interrupted);
                throw PlaylistLoadException(m_received == 0 ? Failure::network : Failure::interrupted);
            }
            if (m_reply->isFinished()) {
                // The client may finish a reply whose connection closed before the announced
                // length without reporting an error: the body was cut short all the same.
                if (m_declared && m_received < *m_declared)
                    throw PlaylistLoadException(m_received == 0 ? Failure::network : Failure::interrupted);
                if (!m_kindKnown) {
                    m_kindKnown = true;
                    if (!m_head.isEmpty()) co_return deliver(std::exchange(m_head, {}));
                }
                if (m_gunzip && !m_gunzipFinished) {
                    // A gzip body cut short ends like a broken transfer.
                    m_gunzipFinished = true;
                    inflate([&] { m_gunzip->finish(); });
                    continue;
                }
                co_return std::nullopt;
            }
            co_await m_fetch.changed();
        }
    }

    const QByteArray& sniff() const { return m_sniff; }

private:
    void decideKind(const QByteArray& head)
    {
        m_kindKnown = true;
        if (!head.startsWith("\x1F\x8B")) {
            // Said to be encoded, yet no gzip: damaged (or an encoding that was not asked for).
            if (m_encoded) throw PlaylistLoadException(Failure::interrupted);
            return;
        }
        m_gunzip = std::make_unique<GunzipIfNeeded>(
            [this](std::string_view bytes) { m_inflated.append(bytes.data(), qsizetype(bytes.size())); },
            InflateLimits{}, [] { throw PlaylistLoadException(Failure::interrupted); },
            [this] {
                if (m_cancel->isFired()) throw PlaylistLoadException(Failure::cancelled);
            });
    }

    template <typename Step> static void inflate(const Step& step)
    {
        try {
            step();
        } catch (const InflateDamaged&) {
            throw PlaylistLoadException(Failure::interrupted);
        }
    }

    QByteArray takeInflated()
    {
        if (m_inflated.size() <= inflatePieceBytes) return std::exchange(m_inflated, {});
        QByteArray piece = m_inflated.first(inflatePieceBytes);
        m_inflated.remove(0, inflatePieceBytes);
        return piece;
    }

    QByteArray deliver(QByteArray chunk)
    {
        if (m_sniff.size() < sniffBytes) m_sniff.append(chunk.left(sniffBytes - m_sniff.size()));
        if (m_delivered < textCheckBytes &&
            chunk.left(qsizetype(textCheckBytes - m_delivered)).contains('\0'))
            throw PlaylistLoadException(Failure::invalid);
        m_delivered += chunk.size();
        return chunk;
    }

    CappedReply& m_fetch;
    QNetworkReply* m_reply;
    std::shared_ptr<CancellationSignal> m_cancel;
    std::optional<qint64> m_declared;
    bool m_encoded;
    CancellationSignal::Subscription m_subscription;
    QByteArray m_sniff;
    qint64 m_received = 0;  // bytes read from the reply
    qint64 m_delivered = 0; // bytes handed on (inflated when the body was gzip data)
    bool m_kindKnown = false;
    QByteArray m_head;
    std::unique_ptr<GunzipIfNeeded> m_gunzip;
    bool m_gunzipFinished = false;
    QByteArray m_inflated; // inflated bytes not yet handed on
};

} // namespace

QCoro::Task<bool> deviceIsOnline(QString host, std::chrono::milliseconds limit)
{
    LoopWakeup wakeup;
    std::optional<bool> answer;
    bool timedOut = false;
    QObject context;
    const int lookup = QHostInfo::lookupHost(host, &context, [&](const QHostInfo& info) {
        answer = info.error() == QHostInfo::NoError && !info.addresses().isEmpty();
        wakeup.notify();
    });
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, &context, [&] {
        timedOut = true;
        wakeup.notify();
    });
    timer.start(limit);
    while (!answer && !timedOut)
        co_await wakeup.wait();
    if (!answer) QHostInfo::abortHostLookup(lookup);
    co_return answer.value_or(false);
}

bool xtreamLoginRejected(const QByteArray& body)
{
    // Malformed UTF-8 is replaced first, as for any outside text.
    const QJsonDocument document = QJsonDocument::fromJson(QString::fromUtf8(body).toUtf8());
    if (!document.isObject()) return false;
    const QJsonValue userInfo = document.object().value(QStringLiteral("user_info"));
    if (!userInfo.isObject()) return false;
    const QJsonValue auth = userInfo.toObject().value(QStringLiteral("auth"));
    return (auth.isDouble() && auth.toDouble() == 0) || (auth.isString() && auth.toString() == u"0") ||
           (auth.isBool() && !auth.toBool());
}

PlaylistLoadFailure failureForStatus(int status, bool fromPanel)
{
    if (fromPanel && (status == 401 || status == 403 || status == 404)) return Failure::unauthorized;
    switch (status) {
    case 401:
    case 403:
    case 407:
    case 429:
        return Failure::rejected;
    case 404:
    case 410:
        return Failure::notFound;
    default:
        return status >= 500 ? Failure::serverError : Failure::httpStatus;
    }
}

QStringList credentialsOf(const PlaylistSource& source)
{
    QStringList secrets;
    if (const auto* xtream = dynamic_cast<const XtreamSource*>(&source)) {
        secrets << xtream->username() << xtream->password();
    } else {
        const QUrl uri = source.playlistUri();
        secrets << uri.userName(QUrl::FullyDecoded) << uri.password(QUrl::FullyDecoded);
        const QUrlQuery query(uri);
        for (const QString& name : {QStringLiteral("username"), QStringLiteral("password")})
            secrets << query.queryItemValue(name, QUrl::FullyDecoded);
    }
    secrets.removeAll(QString());
    return secrets;
}

HttpPlaylistLoader::HttpPlaylistLoader() : HttpPlaylistLoader(Options()) {}

HttpPlaylistLoader::HttpPlaylistLoader(Options options) : m_shared(std::make_shared<Shared>())
{
    m_shared->options = std::move(options);
}

HttpPlaylistLoader::~HttpPlaylistLoader()
{
    cancel();
}

void HttpPlaylistLoader::cancel()
{
    if (m_shared->current) m_shared->current->fire();
}

QCoro::Task<PlaylistPtr> HttpPlaylistLoader::load(PlaylistSourcePtr source, ProgressCallback onProgress,
                                                  std::optional<QString> snapshotPath,
                                                  std::optional<XtreamCategories> categories)
{
    std::shared_ptr<Shared> shared = m_shared; // `this` may be gone when the load wakes next
    auto signal = std::make_shared<CancellationSignal>();
    shared->current = signal;
    auto current = std::make_shared<Run>();
    current->shared = shared;
    current->source = std::move(source);
    current->onProgress = std::move(onProgress);
    current->snapshotPath = std::move(snapshotPath);
    current->categories = std::move(categories);
    current->cancel = signal;
    current->limits = shared->options.limits;

    PlaylistPtr playlist;
    std::exception_ptr error;
    std::optional<PlaylistLoadFailure> failure;
    try {
        QCoro::Task<PlaylistPtr> running = run(current);
        playlist = co_await running;
    } catch (const PlaylistLoadException& exception) {
        failure = exception.failure();
        error = std::current_exception();
    } catch (const ParseWorkerError& workerError) {
        // The worker's text never shows the source's own credentials, whatever their form.
        error = std::make_exception_ptr(
            ParseWorkerError(redactSecrets(redactUrls(workerError.text()), credentialsOf(*current->source))));
    } catch (...) {
        error = std::current_exception();
    }
    current->slowNotice.stop();
    if (shared->current == signal) shared->current.reset();
    if (!error) co_return playlist;

    // A network-type failure on a device without a connection is told as such; a cancelled load
    // (the loader may be gone) asks nothing.
    if (!signal->isFired() &&
        (failure == Failure::network || failure == Failure::timeout || failure == Failure::interrupted)) {
        QCoro::Task<bool> probe = isOnline(shared);
        const bool online = co_await probe;
        if (!online) throw PlaylistLoadException(Failure::offline);
    }
    std::rethrow_exception(error);
}

QCoro::Task<bool> HttpPlaylistLoader::isOnline(std::shared_ptr<Shared> shared)
{
    const Options& options = shared->options;
    if (options.onlineProbe) {
        QCoro::Task<bool> probe = options.onlineProbe();
        co_return co_await probe;
    }
    // Without a host to ask there is no evidence of being offline.
    if (options.probeHost.isEmpty()) co_return true;
    QCoro::Task<bool> probe = deviceIsOnline(options.probeHost, options.limits.onlineProbe);
    co_return co_await probe;
}

QCoro::Task<PlaylistPtr> HttpPlaylistLoader::run(std::shared_ptr<Run> current)
{
    Run* const load = current.get();
    load->clock.start();
    load->slowNotice.setSingleShot(true);
    QObject::connect(&load->slowNotice, &QTimer::timeout, [load] {
        if (!load->bodyArrived) load->progress(PlaylistLoadStage::slow, 0, std::nullopt, 0);
    });
    load->slowNotice.start(load->limits.slowNotice);
    load->progress(PlaylistLoadStage::connecting, 0, std::nullopt, load->meter.last());

    if (const auto* xtream = dynamic_cast<const XtreamSource*>(load->source.get())) {
        QCoro::Task<void> check = checkXtreamLogin(current, xtream->loginCheckUri());
        co_await check;
    }

    QCoro::Task<std::unique_ptr<CappedReply>> headers = awaitHeaders(current);
    const std::unique_ptr<CappedReply> reply = co_await headers;
    QCoro::Task<PlaylistPtr> body = download(current, *reply);
    PlaylistPtr playlist = co_await body;
    co_return playlist;
}

QCoro::Task<void> HttpPlaylistLoader::checkXtreamLogin(std::shared_ptr<Run> current, QUrl loginUri)
{
    Run* const load = current.get();
    // The answer is read as it arrives and given up past its bound: a panel cannot make the
    // check hold an endless body.
    FetchOptions options;
    options.limits.total = load->limits.loginCheck;
    options.limits.maxBody = loginAnswerBytes;
    CappedReply reply(load->shared->client(), providerRequest(loginUri), std::move(options));
    QByteArray body;
    while (!reply.stopped() && !reply.ended()) {
        body += reply.readAll();
        if (!reply.stopped() && !reply.ended()) co_await reply.changed();
    }

    // A panel that answers late, or too much, or with another status, or with something that
    // is not JSON, gives no verdict: the playlist request decides.
    if (reply.stopped()) co_return;
    const std::optional<int> status = reply.status();
    if (status && *status != 200) co_return;
    if (reply.reply().error() != QNetworkReply::NoError) throw PlaylistLoadException(Failure::network);
    if (xtreamLoginRejected(body)) throw PlaylistLoadException(Failure::unauthorized);
}

QCoro::Task<std::unique_ptr<CappedReply>> HttpPlaylistLoader::awaitHeaders(std::shared_ptr<Run> current)
{
    Run* const load = current.get();
    QNetworkRequest request = providerRequest(load->source->playlistUri());
    // Our own Accept-Encoding: the client then leaves the body as it came, and a gzip body takes
    // the one inflation path whatever its headers say.
    request.setRawHeader("Accept-Encoding", "gzip");
    FetchOptions options;
    options.readBuffer = replyBufferBytes;
    // A host that never takes the connection fails as unreachable, long before the budget.
    options.limits.connect = load->limits.connect;
    options.limits.head =
        std::max(load->limits.headerBudget - sinceStart(load->clock), std::chrono::milliseconds(0));
    auto fetch = std::make_unique<CappedReply>(load->shared->client(), request, std::move(options));
    CancellationSignal::Subscription subscription(*load->cancel, [&] { fetch->wake(); });

    for (;;) {
        if (load->cancel->isFired()) throw PlaylistLoadException(Failure::cancelled);
        if (fetch->stopped() == FetchStop::connectLimit) {
            consoleLine(
                QStringLiteral("Lista: sin conexión con el proveedor tras %1 ms").arg(load->clock.elapsed()));
            throw PlaylistLoadException(Failure::network);
        }
        if (fetch->stopped()) {
            consoleLine(
                QStringLiteral("Lista: sin respuesta del proveedor tras %1 ms").arg(load->clock.elapsed()));
            throw PlaylistLoadException(Failure::timeout);
        }
        if (fetch->headArrived() || fetch->reply().isFinished()) break;
        co_await fetch->changed();
    }

    const std::optional<int> status = fetch->status();
    if (!status) throw PlaylistLoadException(Failure::network);
    QNetworkReply* const reply = &fetch->reply();

    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
    // An inflated body is longer than the announced length, which then says nothing.
    if (length.isValid() && (encoding.isEmpty() || encoding == "identity")) load->total = length.toLongLong();
    consoleLine(QStringLiteral("Lista: el proveedor respondió %1 a los %2 ms; tamaño %3")
                    .arg(*status)
                    .arg(load->clock.elapsed())
                    .arg(load->total ? QString::number(*load->total) : QStringLiteral("desconocido")));
    if (*status != 200) {
        const bool fromPanel = dynamic_cast<const XtreamSource*>(load->source.get()) != nullptr;
        throw PlaylistLoadException(failureForStatus(*status, fromPanel), *status);
    }
    co_return fetch;
}

QCoro::Task<PlaylistPtr> HttpPlaylistLoader::download(std::shared_ptr<Run> current, CappedReply& fetch)
{
    Run* const load = current.get();
    load->bytes = 0;
    load->entries = 0;

    const std::optional<qint64> memory = availableMemoryMb();
    const std::optional<qint64> cap; // no entry budget without a memory figure
    consoleLine(QStringLiteral("Memoria libre %1 MB; tope de entradas: %2")
                    .arg(memory ? QString::number(*memory) : QStringLiteral("null"),
                         cap ? QString::number(*cap) : QStringLiteral("sin tope")));

    std::unique_ptr<ParseWorker> worker =
        ParseWorker::start(load->categories, cap, load->snapshotPath, load->shared->options.worker);
    load->report(PlaylistLoadStage::downloading, true);

    QNetworkReply* const reply = &fetch.reply();
    const QVariant wireLength = reply->header(QNetworkRequest::ContentLengthHeader);
    const QByteArray encoding = reply->rawHeader("Content-Encoding").trimmed().toLower();
    auto body = std::make_shared<ReplyBodyStream>(
        fetch, load->cancel, load->limits.bodyIdle,
        wireLength.isValid() ? std::optional<qint64>(wireLength.toLongLong()) : std::nullopt,
        !encoding.isEmpty() && encoding != "identity");
    std::exception_ptr failure;
    try {
        QCoro::Task<void> feeding = worker->feed(body, [load](qint64 length, qint64 entries) {
            load->markBodyArrived();
            load->bytes += length;
            load->entries = entries;
            load->report(PlaylistLoadStage::downloading, false);
        });
        co_await feeding;
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        co_await worker->discard();
        std::rethrow_exception(failure);
    }
    const qint64 downloadedAt = load->clock.elapsed();
    load->report(PlaylistLoadStage::processing, true);

    QCoro::Task<PlaylistPtr> finishing = worker->finish();
    PlaylistPtr playlist = co_await finishing;

    const qint64 entries = playlist->channels().size();
    const std::optional<qint64> peak = peakResidentMb();
    consoleLine(QStringLiteral("Lista: %1 entradas%2; descarga %3 s, proceso %4 s; memoria máxima %5 MB")
                    .arg(entries)
                    .arg(playlist->omitted() > 0
                             ? QStringLiteral(" (+%1 que no caben en la memoria)").arg(playlist->omitted())
                             : QString())
                    .arg(downloadedAt / 1000)
                    .arg((load->clock.elapsed() - downloadedAt) / 1000)
                    .arg(peak ? QString::number(*peak) : QStringLiteral("?")));

    // The final check, before anything replaces the saved copy.
    const QString sniffed = sniffedText(body->sniff());
    const bool webPage = reply->rawHeader("Content-Type").toLower().contains("text/html") ||
                         sniffed.startsWith(u"<!doctype") || sniffed.startsWith(u"<html");
    std::optional<Failure> rejected;
    if (webPage)
        rejected = Failure::invalid;
    else if (entries == 0)
        rejected =
            load->bytes == 0 || sniffed.toUpper().startsWith(u"#EXTM3U") ? Failure::empty : Failure::invalid;
    if (rejected) {
        co_await worker->discard();
        throw PlaylistLoadException(*rejected);
    }
    if (load->snapshotPath) {
        QCoro::Task<bool> committing = worker->commitSnapshot();
        co_await committing;
    } else {
        worker->dispose();
    }
    co_return playlist;
}
