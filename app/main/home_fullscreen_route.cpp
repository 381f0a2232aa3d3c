/*
 * Hands a fullscreen request to PlayerRoute and stays suspended until the page's task completes.
 * Without a navigator that belongs to a QML engine it logs a line and gives false at once.
 */
#include "app/main/home_fullscreen_route.h"

#include <QJSEngine>
#include <QObject>
#include <QQmlEngine>

#include "app/player/channel_ref.h"
#include "app/player/player_controller.h"
#include "app/screens/home/player_view_host.h"
#include "app/widgets/player/player_route.h"
#include "app/widgets/player/up_next_ui.h"
#include "core/util/console_log.h"

QCoro::Task<bool> openHomeFullscreenRoute(PlayerFullscreenRequest request)
{
    PlayerRoute* route = PlayerRoute::instance();
    QObject* navigator = route->navigator();
    QQmlEngine* engine = navigator ? qmlEngine(navigator) : nullptr;
    if (!engine) {
        consoleLine(QStringLiteral("no hay navegador para la pantalla completa del reproductor"));
        co_return false;
    }
    // Filled before the request is moved into the host below, since these values are read from it.
    QVariantMap inputs{
        {QStringLiteral("player"), QVariant::fromValue<QObject*>(request.player)},
        {QStringLiteral("item"), QVariant::fromValue(ChannelRef(request.item))},
        {QStringLiteral("enhanced"), request.enhanced},
    };
    auto host = std::make_unique<PlayerViewHost>(std::move(request));
    // The unique_ptr owns the host, so the JavaScript collector must not delete it too.
    QJSEngine::setObjectOwnership(host.get(), QJSEngine::CppOwnership);
    inputs.insert(QStringLiteral("host"), QVariant::fromValue<QObject*>(host.get()));
    QCoro::Task<bool> opening = route->openPlayerFullscreen(std::move(inputs));
    // Awaiting here keeps the host alive in the coroutine's frame while the page uses its raw
    // pointer.
    const bool parked = co_await std::move(opening);
    co_return parked;
}
