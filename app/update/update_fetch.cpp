#include "app/update/update_fetch.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

#include <memory>

#include "app/update/update_settings.h"
#include "app/loading/loop_wakeup.h"
#include "core/util/url_redaction.h"

QByteArray updateUserAgent(const QString& version, const QString& platformKey)
{
    return QStringLiteral("Vexilon/%1 (%2)").arg(version, platformKey).toUtf8();
}

bool isTrustedUpdateOrigin(const QUrl& origin)
{
    if (!origin.isValid() || origin.host().isEmpty()) return false;
    if (origin.scheme() == QLatin1String("https")) return true;
    const QString host = origin.host();
    return origin.scheme() == QLatin1String("http") &&
           (host == QLatin1String("127.0.0.1") || host == QLatin1String("localhost") ||
            host == QLatin1String("::1"));
}

QCoro::Task<void> fetchForUpdate(UpdateFetch fetch)
{
    QNetworkAccessManager network;
    network.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkRequest request(fetch.url);
    request.setHeader(QNetworkRequest::UserAgentHeader, fetch.userAgent);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(5);
    std::unique_ptr<QNetworkReply> reply(network.get(request));

    LoopWakeup wakeup;
    QObject context;
    bool timedOut = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &context, [&] {
        timedOut = true;
        wakeup.notify();
    });
    QObject::connect(reply.get(), &QNetworkReply::readyRead, &context, [&] { wakeup.notify(); });
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &context, [&] { wakeup.notify(); });
    QObject::connect(reply.get(), &QNetworkReply::finished, &context, [&] { wakeup.notify(); });
    bool unsafeRedirect = false;
    const bool fromPlainHttp = fetch.url.scheme() == QLatin1String("http");
    QObject::connect(reply.get(), &QNetworkReply::redirected, &context, [&](const QUrl& target) {
        const bool safe =
            isTrustedUpdateOrigin(target) && (target.scheme() == QLatin1String("https") || fromPlainHttp);
        if (safe) {
            emit reply->redirectAllowed();
        } else {
            unsafeRedirect = true;
            wakeup.notify();
        }
    });
    // Wakes the loop when the caller cancels; withdrawn on every way out.
    struct WakerRelease {
        const std::function<void(std::function<void()>)>& setWaker;
        ~WakerRelease()
        {
            if (setWaker) setWaker({});
        }
    } wakerRelease{fetch.setWaker};
    if (fetch.setWaker) fetch.setWaker([&wakeup] { wakeup.notify(); });
    limit.start(fetch.headerLimit);

    bool headersSeen = false;
    const auto fail = [&reply](const QString& text) {
        reply->abort();
        throw UpdateError(text);
    };
    for (;;) {
        if (fetch.cancelled && fetch.cancelled()) {
            reply->abort();
            throw UpdateCancelled();
        }
        if (unsafeRedirect) fail(QStringLiteral("Redirección a un origen no seguro"));
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        const bool redirecting =
            status.isValid() && status.toInt() >= 300 && status.toInt() < 400 && !reply->isFinished();
        if (!headersSeen && status.isValid() && !redirecting) {
            headersSeen = true;
            if (status.toInt() != 200) {
                reply->abort();
                throw UpdateError(QStringLiteral("HTTP %1").arg(status.toInt()), status.toInt());
            }
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            try {
                if (fetch.onHeaders)
                    fetch.onHeaders(length.isValid() ? std::optional<qint64>(length.toLongLong())
                                                     : std::nullopt);
            } catch (const UpdateError& e) {
                fail(e.text());
            }
            limit.start(fetch.idleLimit);
        }
        if (headersSeen) {
            bool read = false;
            while (reply->bytesAvailable() > 0) {
                const QByteArray piece = reply->read(256 * 1024);
                read = true;
                try {
                    if (fetch.onPiece) fetch.onPiece(piece);
                } catch (const UpdateError& e) {
                    fail(e.text());
                }
            }
            if (read) limit.start(fetch.idleLimit);
        }
        if (reply->isFinished()) {
            if (reply->error() != QNetworkReply::NoError) throw UpdateError(redactUrls(reply->errorString()));
            if (!headersSeen) throw UpdateError(QStringLiteral("Respuesta sin estado"));
            co_return;
        }
        if (timedOut) fail(QStringLiteral("Tiempo de espera agotado"));
        co_await wakeup.wait();
    }
}
