/*
 * Builds service addresses from hosts looked up again on each call: the override if one is set,
 * else the build's macro. The overrides live in function-local statics, so a change shows in the
 * next address asked for.
 */
#include "core/util/service_host.h"

#ifndef VEXILO_SERVICE_HOST
// QStringLiteral below needs a string literal, so the macro must be defined in every build.
#define VEXILO_SERVICE_HOST ""
#endif
#ifndef VEXILO_PHOTO_SERVICE_HOST
#define VEXILO_PHOTO_SERVICE_HOST ""
#endif

namespace {
std::optional<QString>& overriddenHost()
{
    static std::optional<QString> host;
    return host;
}

std::optional<QString>& overriddenPhotoHost()
{
    static std::optional<QString> host;
    return host;
}

std::optional<QUrl>& overriddenTvListsAddress()
{
    static std::optional<QUrl> address;
    return address;
}
} // namespace

QString makerServiceHost()
{
    // An override holding an empty string counts as set: it hides the build's host, and only
    // nullopt brings that back.
    return overriddenHost().value_or(QStringLiteral(VEXILO_SERVICE_HOST));
}

void overrideMakerServiceHost(std::optional<QString> host)
{
    overriddenHost() = std::move(host);
}

QUrl makerServiceOrigin()
{
    return makerServiceUrl(QString());
}

QUrl makerServiceUrl(const QString& path)
{
    const QString host = makerServiceHost();
    if (host.isEmpty()) return {};
    // The path is joined as it stands, so it must begin with "/", or it would run into the host
    // name.
    return QUrl(QStringLiteral("https://") + host + path);
}

QString photoServiceHost()
{
    return overriddenPhotoHost().value_or(QStringLiteral(VEXILO_PHOTO_SERVICE_HOST));
}

void overridePhotoServiceHost(std::optional<QString> host)
{
    overriddenPhotoHost() = std::move(host);
}

QUrl photoServiceOrigin()
{
    const QString host = photoServiceHost();
    if (host.isEmpty()) return {};
    return QUrl(QStringLiteral("https://") + host);
}

QUrl tvListsServiceAddress()
{
    return overriddenTvListsAddress().value_or(makerServiceOrigin());
}

void overrideTvListsServiceAddress(std::optional<QUrl> address)
{
    overriddenTvListsAddress() = std::move(address);
}
