/*
 * Fetches guides over HTTP and merges those that succeed. For each URL in turn, a coroutine starts
 * a pool worker that downloads, inflates and parses the body, and awaits an outcome holding either
 * a guide or an exception. The state shared between loader and coroutines holds the pool and one
 * cancel flag per running download; workers poll their flag, and the coroutine checks it again
 * before using a result. A failed URL does not end the load: its error matters only when no guide
 * came at all.
 */
#include "app/loading/http_epg_loader.h"

#include "app/loading/gunzip_if_needed.h"
#include "app/loading/provider_network.h"
#include "core/epg/epg_load_exception.h"
#include "core/epg/xmltv_reader.h"
#include "core/util/byte_handoff.h"
#include "core/util/console_log.h"
#include "core/util/error_text.h"
#include "core/util/url_redaction.h"

#include <QCoro/QCoroFuture>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <exception>
#include <set>

namespace {

// What one read takes from the reply; the reply buffers no more than this, so a server that
// sends faster than the reader parses waits instead of filling memory.
constexpr qint64 epgReadBufferSize = 1024 * 1024;
// How often a waiting download looks at its cancel flag.
constexpr int cancelPollMs = 20;

// Whether the final response head is in. A 3xx status counts only once the reply has finished,
// because a redirect may still be followed: a 302 on a running reply keeps the caller waiting.
bool epgHeadersIn(const QNetworkReply* reply)
{
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) return false;
    const int code = status.toInt();
    return code < 300 || code >= 400 || reply->isFinished();
}

// Exactly one of the two is set, so a null guide means that error holds the reason.
struct Outcome {
    EpgGuidePtr guide;
    std::exception_ptr error;
};

} // namespace

// Loads in flight, shared with their coroutines so a loader destroyed mid-load is noticed.
struct HttpEpgLoader::Shared {
    QThreadPool pool;
    QMutex mutex;
    std::set<std::shared_ptr<std::atomic<bool>>> running;
    // Read by a coroutine when it resumes; the workers never touch it.
    bool alive = true;
};

HttpEpgLoader::HttpEpgLoader(EpgFetchLimits limits) : m_limits(limits), m_shared(std::make_shared<Shared>())
{
    // One load uses one thread at a time, so further threads serve only loads that overlap.
    m_shared->pool.setMaxThreadCount(4);
}

// The order matters: alive is cleared first so that a coroutine resuming later starts no further
// URL, then the flags are set so that the workers stop early, and only then does it wait for them.
HttpEpgLoader::~HttpEpgLoader()
{
    m_shared->alive = false;
    cancel();
    m_shared->pool.waitForDone();
}

// Sets the flags and returns without waiting. A load fails once its worker has come back, and its
// remaining URLs are not tried. Loads started afterwards have flags of their own and are not
// affected.
void HttpEpgLoader::cancel()
{
    QMutexLocker lock(&m_shared->mutex);
    for (const auto& flag : m_shared->running)
        flag->store(true);
}

QCoro::Task<EpgGuidePtr> HttpEpgLoader::load(QList<QUrl> uris, EpgFilter filter)
{
    auto task = loadPacked(std::move(uris), filter.pack());
    co_return co_await std::move(task);
}

QCoro::Task<EpgGuidePtr> HttpEpgLoader::loadPacked(QList<QUrl> uris, PackedEpgFilter filter)
{
    // Copied before the first suspension: the loader may be destroyed while a download is awaited,
    // so nothing after that point may use its members.
    const std::shared_ptr<Shared> shared = m_shared;
    const EpgFetchLimits limits = m_limits;
    QList<EpgGuidePtr> guides;
    std::exception_ptr lastError;
    for (const QUrl& url : uris) {
        auto cancelled = std::make_shared<std::atomic<bool>>(false);
        {
            QMutexLocker lock(&shared->mutex);
            shared->running.insert(cancelled);
        }
        QElapsedTimer clock;
        clock.start();
        // Captures by value, so the worker depends on neither the loader nor the coroutine's
        // frame.
        QFuture<Outcome> running = QtConcurrent::run(&shared->pool, [url, filter, limits, cancelled] {
            Outcome out;
            try {
                out.guide = std::make_shared<const EpgGuide>(fetchAndParse(url, filter, limits, *cancelled));
            } catch (...) {
                out.error = std::current_exception();
            }
            return out;
        });
        const Outcome outcome = co_await running;
        {
            QMutexLocker lock(&shared->mutex);
            shared->running.erase(cancelled);
        }
        // Comes before any use of the outcome: a guide that was completed just as the load was
        // cancelled is dropped too.
        if (!shared->alive || cancelled->load()) throw EpgLoadCancelled();
        if (outcome.guide) {
            consoleLine(QStringLiteral("Guía: %1 programas de %2 canales; descarga y proceso %3 s")
                            .arg(outcome.guide->programmeCount())
                            .arg(outcome.guide->channels().size())
                            .arg(clock.elapsed() / 1000));
            guides.append(outcome.guide);
            continue;
        }
        lastError = outcome.error;
        // Rethrown only to reach its type and text for the log. Addresses are removed, since the
        // text of a network error may contain the URL.
        try {
            std::rethrow_exception(outcome.error);
        } catch (const std::exception& e) {
            consoleLine(QStringLiteral("Guía: fallo %1: %2")
                            .arg(errorTypeName(e), redactUrls(QString::fromUtf8(e.what()))));
        } catch (...) {
            consoleLine(QStringLiteral("Guía: fallo desconocido"));
        }
    }
    // One guide is enough for success: if the second of three URLs fails, the first and third are
    // merged and the failure is only logged.
    if (!guides.isEmpty()) {
        EpgGuidePtr merged = guides.first();
        for (qsizetype i = 1; i < guides.size(); ++i)
            merged = merged->merge(*guides[i]);
        co_return merged;
    }
    // Only the message of an EpgLoadException reaches the caller. Other failures, such as a
    // timeout or network error, fall through to the general message below, as does an empty URL
    // list.
    if (lastError) {
        try {
            std::rethrow_exception(lastError);
        } catch (const EpgLoadException& e) {
            throw EpgLoadException(e.message());
        } catch (...) {
        }
    }
    throw EpgLoadException(QStringLiteral("No se pudo descargar la guía."));
}

EpgGuide HttpEpgLoader::fetchAndParse(const QUrl& url, const PackedEpgFilter& filter,
                                      const EpgFetchLimits& limits, const std::atomic<bool>& cancelled)
{
    QElapsedTimer clock;
    clock.start();
    // Also passed to the inflater, so a long inflation notices cancelling and the total time.
    // While waiting for the server, the head and idle limits apply instead.
    const auto checkLimits = [&] {
        if (cancelled.load()) throw EpgLoadCancelled();
        if (clock.elapsed() > limits.totalTimeout.count())
            throw EpgLoadException(QStringLiteral("La guía tardó demasiado en descargarse."));
    };
    const auto tooLarge = [] { throw EpgLoadException(QStringLiteral("La guía es demasiado grande.")); };

    // Created on this thread because a network client and its replies belong to the thread that
    // made them.
    std::unique_ptr<QNetworkAccessManager> network = createProviderNetwork();
    QNetworkRequest request = providerRequest(url);
    // Our own Accept-Encoding: the client then leaves the body as it came, so the byte count
    // is the count of bytes on the wire and the magic bytes decide.
    request.setRawHeader("Accept-Encoding", "gzip");
    QNetworkReply* reply = network->get(request);
    reply->setReadBufferSize(epgReadBufferSize);
    // Declared after the client, so the reply is deleted before it on every way out. Signals are
    // disconnected first, so that aborting calls no handler.
    struct Release {
        QNetworkReply* reply;
        ~Release()
        {
            QObject::disconnect(reply, nullptr, nullptr, nullptr);
            if (!reply->isFinished()) reply->abort();
            delete reply;
        }
    } release{reply};

    // Declared before the handoff, which is therefore destroyed first and never outlives the
    // reader it feeds.
    XmltvReader reader(filter);
    InflateLimits inflateLimits;
    // Only the output cap is replaced; the default ratio limit still applies.
    inflateLimits.maxOutput = limits.maxInflatedBytes;
    // A gzip guide is parsed on a thread of its own while this one inflates what follows, through
    // a few buffers; a plain one is parsed here as it arrives.
    std::unique_ptr<ByteHandoff> parsing;
    // Lets the sink ask about the inflater that calls it. By the first output the kind is settled,
    // so the reader is fed either directly or through the handoff, never both.
    const GunzipIfNeeded* inflater = nullptr;
    GunzipIfNeeded body(
        [&](std::string_view bytes) {
            if (!parsing && inflater && inflater->inflating())
                parsing = std::make_unique<ByteHandoff>([&reader](std::string_view text) { reader.feed(text); });
            if (parsing)
                parsing->write(bytes);
            else
                reader.feed(bytes);
        },
        inflateLimits, tooLarge, checkLimits);
    inflater = &body;

    // Waits until the reply has news or `limitMs` passes, looking at the cancel flag meanwhile.
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(cancelPollMs);
    // The flag is set from another thread and cannot wake this loop, hence the polling.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (cancelled.load()) loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    for (const auto signal : {&QNetworkReply::metaDataChanged, &QNetworkReply::finished})
        QObject::connect(reply, signal, &loop, &QEventLoop::quit);
    QObject::connect(reply, &QIODevice::readyRead, &loop, &QEventLoop::quit);
    const auto waitFor = [&](qint64 limitMs) {
        // The clamp keeps the value within int: one day is 86,400,000 ms. When the limit passes,
        // the wait simply returns, and the caller works out the time left and decides.
        limit.start(int(std::clamp<qint64>(limitMs, 0, 24 * 3600 * 1000)));
        poll.start();
        loop.exec();
        poll.stop();
        limit.stop();
        if (cancelled.load()) throw EpgLoadCancelled();
    };

    while (!reply->isFinished() && !epgHeadersIn(reply)) {
        // Recomputed each round, so wakeups do not extend the limit: with 60,000 ms allowed and
        // 45,000 gone, the next wait is at most 15,000.
        const qint64 left = limits.headTimeout.count() - clock.elapsed();
        if (left <= 0) throw EpgTimeoutError();
        waitFor(left);
    }
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // Status 0 means that no HTTP answer came, for example when the connection failed.
    if (!epgHeadersIn(reply) || status == 0) {
        if (reply->error() != QNetworkReply::NoError)
            throw EpgNetworkError(reply->errorString().toStdString());
        throw EpgNetworkError("La guía no llegó.");
    }
    if (status != 200) throw EpgLoadException(QStringLiteral("El servidor respondió %1.").arg(status));

    qint64 received = 0;
    QElapsedTimer idle;
    idle.start();
    for (;;) {
        // Read before asking whether the reply is finished, so that bytes still buffered in a
        // finished reply are not lost.
        const QByteArray chunk = reply->read(epgReadBufferSize);
        if (!chunk.isEmpty()) {
            received += chunk.size();
            if (received > limits.maxBytes) tooLarge();
            checkLimits();
            body.feed(std::string_view(chunk.constData(), size_t(chunk.size())));
            // The idle limit counts waiting for the server, not the time spent on its bytes.
            idle.restart();
            continue;
        }
        if (reply->isFinished()) break;
        const qint64 idleLeft = limits.idleTimeout.count() - idle.elapsed();
        if (idleLeft <= 0) throw EpgLoadException(QStringLiteral("La guía dejó de llegar."));
        waitFor(idleLeft);
    }
    if (reply->error() != QNetworkReply::NoError) throw EpgNetworkError(reply->errorString().toStdString());
    // The client may finish a reply whose connection closed before the announced length
    // without reporting an error.
    const QVariant declared = reply->header(QNetworkRequest::ContentLengthHeader);
    // Both figures count bytes on the wire: 5,000,000 announced and 4,200,000 received is a cut
    // body. Without a declared length this check is skipped.
    if (declared.isValid() && received < declared.toLongLong())
        throw EpgNetworkError("La guía llegó cortada.");
    // The order matters: finishing the body can still release a last held byte and detects a cut
    // gzip member. The handoff is finished next, as it feeds the reader from another thread, and
    // only then is the reader asked for the guide.
    body.finish();
    if (parsing) parsing->finish();
    return reader.finish();
}
