/*
 * Runs one GET as a coroutine that sleeps until the reply changes, then rechecks things in a fixed
 * order: cancellation, time-outs and refused redirects, headers, body pieces, end of transfer. The
 * body reaches the caller only through callbacks, and onHeaders runs before the first onPiece. The
 * rule for a trusted origin also judges the targets of redirects. Callback failures thrown as
 * UpdateError abort the reply before they are passed on.
 */
#include "app/update/update_fetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <memory>

#include "app/update/update_settings.h"
#include "app/loading/capped_get.h"
#include "core/util/url_redaction.h"

QByteArray updateUserAgent(const QString& version, const QString& platformKey)
{
    // Both placeholders are filled in one step, so a percent mark inside the version is not taken
    // for a placeholder.
    return QStringLiteral("Vexilon/%1 (%2)").arg(version, platformKey).toUtf8();
}

bool isTrustedUpdateOrigin(const QUrl& origin)
{
    if (!origin.isValid() || origin.host().isEmpty()) return false;
    if (origin.scheme() == QLatin1String("https")) return true;
    const QString host = origin.host();
    // QUrl::host() gives an IPv6 address without its brackets, hence the bare form of the last
    // name.
    return origin.scheme() == QLatin1String("http") &&
           (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") ||
            host == QLatin1String("::1"));
}

QCoro::Task<void> fetchForUpdate(UpdateFetch fetch)
{
    QNetworkAccessManager network;
    QNetworkRequest request(fetch.url);
    request.setHeader(QNetworkRequest::UserAgentHeader, fetch.userAgent);
    request.setMaximumRedirectsAllowed(5);
    FetchOptions options;
    options.limits.head = fetch.headerLimit;
    const bool fromPlainHttp = fetch.url.scheme() == QLatin1String("http");
    options.allowRedirect = [fromPlainHttp](const QUrl& target) {
        // A request begun on https cannot drop to http, not even on loopback; one begun on http
        // may move to either.
        return isTrustedUpdateOrigin(target) && (target.scheme() == QLatin1String("https") || fromPlainHttp);
    };
    CappedReply reply(network, request, std::move(options));

    // Wakes the loop when the caller cancels; withdrawn on every way out.
    struct WakerRelease {
        const std::function<void(std::function<void()>)>& setWaker;
        ~WakerRelease()
        {
            if (setWaker) setWaker({});
        }
    } wakerRelease{fetch.setWaker};
    // The waker refers to reply. wakerRelease is declared after reply and so destroyed before it,
    // which withdraws the waker while reply still exists.
    if (fetch.setWaker) fetch.setWaker([&reply] { reply.wake(); });

    bool headersSeen = false;
    const auto fail = [&reply](const QString& text) {
        reply.abort();
        throw UpdateError(text);
    };
    for (;;) {
        if (fetch.cancelled && fetch.cancelled()) {
            reply.abort();
            throw UpdateCancelled();
        }
        if (const std::optional<FetchStop> stop = reply.stopped())
            fail(stop == FetchStop::refusedRedirect ? QStringLiteral("Redirección a un origen no seguro")
                                                    : QStringLiteral("Tiempo de espera agotado"));
        if (!headersSeen && reply.headArrived()) {
            headersSeen = true;
            const int status = *reply.status();
            if (status != 200) {
                reply.abort();
                throw UpdateError(QStringLiteral("HTTP %1").arg(status), status);
            }
            const QVariant length = reply.reply().header(QNetworkRequest::ContentLengthHeader);
            try {
                if (fetch.onHeaders)
                    fetch.onHeaders(length.isValid() ? std::optional<qint64>(length.toLongLong())
                                                     : std::nullopt);
            } catch (const UpdateError& e) {
                fail(e.text());
            }
            reply.setStallLimit(fetch.idleLimit);
        }
        if (headersSeen) {
            // Drains what is buffered, at most 256 KiB at a time, before the finished check below,
            // so a reply that ended with data waiting still delivers it.
            for (QByteArray piece = reply.read(256 * 1024); !piece.isEmpty(); piece = reply.read(256 * 1024)) {
                try {
                    if (fetch.onPiece) fetch.onPiece(piece);
                } catch (const UpdateError& e) {
                    fail(e.text());
                }
            }
        }
        if (reply.reply().isFinished()) {
            if (reply.reply().error() != QNetworkReply::NoError)
                throw UpdateError(redactUrls(reply.reply().errorString()));
            if (!headersSeen) throw UpdateError(QStringLiteral("Respuesta sin estado"));
            if (reply.ended()) co_return;
        }
        co_await reply.changed();
    }
}
