/*
 * Builds the manifest request from the settings, collects the answer in memory and turns it into
 * an UpdateManifest. The origin is checked before any request is made. The size is limited twice,
 * by the declared length and by the bytes counted, and the body must pass as UTF-8 and then as
 * JSON before the manifest parser sees it.
 */
#include "app/update/update_manifest_fetch.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringDecoder>

#include "app/update/update_fetch.h"

QCoro::Task<std::optional<UpdateManifest>> fetchUpdateManifest(UpdateSettings settings, AppVersion running,
                                                               std::chrono::milliseconds limit)
{
    if (!isTrustedUpdateOrigin(settings.origin))
        throw UpdateError(QStringLiteral("Sin servicio de actualizaciones seguro (https)"));
    QUrl url = settings.origin.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    url.setPath(QStringLiteral("/latest.json"));
    QByteArray body;
    const qint64 bound = settings.manifestLimit;
    UpdateFetch fetch;
    fetch.url = url;
    fetch.userAgent = updateUserAgent(running.toString(), settings.platformKey);
    fetch.headerLimit = limit;
    fetch.idleLimit = limit;
    fetch.onHeaders = [bound](std::optional<qint64> length) {
        if (length && *length > bound) throw UpdateError(QStringLiteral("Manifiesto demasiado grande"));
    };
    fetch.onPiece = [&body, bound](const QByteArray& piece) {
        // The declared length may be missing, so the total is checked before appending: with a
        // bound of 65536, 65000 bytes held and a piece of 600 throw, while exactly 65536 passes.
        if (body.size() + piece.size() > bound)
            throw UpdateError(QStringLiteral("Manifiesto demasiado grande"));
        body += piece;
    };
    QCoro::Task<void> fetching = fetchForUpdate(std::move(fetch));
    co_await std::move(fetching);

    QStringDecoder decoder(QStringDecoder::Utf8);
    // Decoding happens only in the conversion to QString, so without this variable hasError()
    // would have nothing to report.
    [[maybe_unused]] const QString text = decoder(body);
    if (decoder.hasError()) throw UpdateError(QStringLiteral("El manifiesto no es UTF-8 válido"));
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError) throw UpdateError(error.errorString());
    co_return UpdateManifest::tryParse(document.isObject() ? QJsonValue(document.object())
                                                           : QJsonValue(document.array()));
}
