/*
 * Works out whether a usable relay address exists and joins that with TV mode to tell the
 * interface if phone pairing can be offered. tvListsBase() does the address check anew at each
 * call, and the singleton passes on changes of TV mode as changes of availability.
 */
#include "app/tv_lists/tv_lists_service.h"

#include "app/tv/television_scope.h"
#include "app/tv_lists/tv_lists_tv_session.h"
#include "core/util/service_host.h"

#include <QHostAddress>
#include <QJSEngine>

namespace {

bool tvListsLoopbackHost(const QString& host)
{
    // The name has to be compared as text, since QHostAddress parses only numeric addresses and
    // would be null for it.
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

std::optional<QUrl> tvListsBase()
{
    const QUrl address = tvListsServiceAddress();
    if (!address.isValid() || address.scheme().isEmpty() || address.host().isEmpty()) return std::nullopt;
    const QString scheme = address.scheme();
    if (scheme != QLatin1String("https") && !(scheme == QLatin1String("http") && tvListsLoopbackHost(address.host())))
        return std::nullopt;
    // Built from empty so that a path, query or user name in the service address is left behind. A
    // port of -1 means none was given.
    QUrl origin;
    origin.setScheme(scheme);
    origin.setHost(address.host());
    if (address.port() != -1) origin.setPort(address.port());
    return origin;
}

bool tvListsAvailable()
{
    return TelevisionScope::of() && tvListsBase().has_value();
}

QCoro::Task<QString> detectAccountPlatform()
{
    co_return QString::fromLatin1(TvListsTvSession::platformName);
}

TvListsService::TvListsService()
{
    connect(TelevisionScope::instance(), &TelevisionScope::activeChanged, this, &TvListsService::availableChanged);
}

TvListsService* TvListsService::instance()
{
    static TvListsService* service = new TvListsService;
    // Created at the first call and never deleted; create() keeps the QML engines from taking
    // ownership.
    return service;
}

TvListsService* TvListsService::create(QQmlEngine*, QJSEngine*)
{
    // One instance for every engine of the process.
    QJSEngine::setObjectOwnership(instance(), QJSEngine::CppOwnership);
    return instance();
}
