#include "app/main/home_fullscreen_route.h"

#include <QHash>
#include <QJSEngine>
#include <QObject>
#include <QQmlEngine>

#include "app/player/channel_ref.h"
#include "app/player/player_controller.h"
#include "app/widgets/player_route.h"
#include "app/widgets/up_next_ui.h"
#include "core/util/console_log.h"

namespace {

// The request's callbacks for the page's script, for as long as the page is open.
class HomeRouteHost : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool hasZap READ hasZap CONSTANT)
    Q_PROPERTY(QObject* library READ library CONSTANT)

public:
    explicit HomeRouteHost(PlayerFullscreenRequest request) : request_(std::move(request)) {}

    bool hasZap() const { return static_cast<bool>(request_.zap); }
    QObject* library() const { return request_.library.data(); }

    Q_INVOKABLE void play(const QVariant& entry)
    {
        if (const ChannelPtr found = entryOf(entry); found && request_.select) request_.select(found);
    }
    Q_INVOKABLE void zap(int step)
    {
        if (request_.zap) request_.zap(step);
    }
    Q_INVOKABLE QVariant nextLive(const QVariant& entry) const { return refOf(request_.nextLive, entry); }
    Q_INVOKABLE QVariant alternative(const QVariant& entry) const
    {
        return refOf(request_.alternativeFor, entry);
    }
    Q_INVOKABLE QVariant upNext(const QVariant& entry) const
    {
        const ChannelPtr found = entryOf(entry);
        if (!found || !request_.upNextFor) return {};
        const std::optional<UpNext> next = request_.upNextFor(found);
        return next ? QVariant(upNextToVariant(*next)) : QVariant();
    }
    // The star's key and labels; its test and toggle go through the key.
    Q_INVOKABLE QVariant favorite(const QVariant& entry)
    {
        const ChannelPtr found = entryOf(entry);
        if (!found || !request_.favoriteFor) return {};
        std::optional<FavoriteToggle> toggle = request_.favoriteFor(found);
        if (!toggle) return {};
        const QVariantMap shown{{QStringLiteral("key"), toggle->key},
                                {QStringLiteral("addLabel"), toggle->addLabel},
                                {QStringLiteral("removeLabel"), toggle->removeLabel}};
        favorites_.insert(toggle->key, std::move(*toggle));
        return shown;
    }
    Q_INVOKABLE bool isFavorite(const QString& key) const
    {
        const auto found = favorites_.constFind(key);
        return found != favorites_.constEnd() && found->isFavorite && found->isFavorite();
    }
    Q_INVOKABLE void toggleFavorite(const QString& key)
    {
        const auto found = favorites_.constFind(key);
        if (found != favorites_.constEnd() && found->toggle) found->toggle();
    }
    Q_INVOKABLE void pipStep(int step)
    {
        if (request_.pipStep) request_.pipStep(step);
    }
    Q_INVOKABLE bool canPipStep() const { return request_.canPipStep && request_.canPipStep(); }
    Q_INVOKABLE bool pipBlocked() const { return request_.pipBlocked && request_.pipBlocked(); }

private:
    static ChannelPtr entryOf(const QVariant& value)
    {
        if (value.metaType() == QMetaType::fromType<ChannelRef>()) return value.value<ChannelRef>().entry();
        return upNextEntryOf(value);
    }
    static QVariant refOf(const std::function<ChannelPtr(const ChannelPtr&)>& lookUp, const QVariant& entry)
    {
        const ChannelPtr found = entryOf(entry);
        if (!found || !lookUp) return {};
        const ChannelPtr result = lookUp(found);
        return result ? QVariant::fromValue(ChannelRef(result)) : QVariant();
    }

    PlayerFullscreenRequest request_;
    QHash<QString, FavoriteToggle> favorites_;
};

// The player view's functions over a host.
constexpr const char* homeRouteScript = R"((function (h) {
    return {
        onPlay: function (e) { h.play(e) },
        onZap: h.hasZap ? function (s) { h.zap(s) } : null,
        onNextLive: function (e) { return h.nextLive(e) },
        onAlternative: function (e) { return h.alternative(e) },
        upNextFor: function (e) { return h.upNext(e) },
        favoriteFor: function (e) {
            const f = h.favorite(e)
            if (!f) return null
            return { isFavorite: function () { return h.isFavorite(f.key) },
                     toggle: function () { h.toggleFavorite(f.key) },
                     addLabel: f.addLabel, removeLabel: f.removeLabel, library: h.library }
        },
        onPipStep: function (s) { h.pipStep(s) },
        canPipStep: function () { return h.canPipStep() },
        pipBlocked: function () { return h.pipBlocked() }
    }
}))";

} // namespace

QCoro::Task<bool> openHomeFullscreenRoute(PlayerFullscreenRequest request)
{
    PlayerRoute* route = PlayerRoute::instance();
    QObject* navigator = route->navigator();
    QQmlEngine* engine = navigator ? qmlEngine(navigator) : nullptr;
    if (!engine) {
        consoleLine(QStringLiteral("no hay navegador para la pantalla completa del reproductor"));
        co_return false;
    }
    QVariantMap inputs{
        {QStringLiteral("player"), QVariant::fromValue<QObject*>(request.player)},
        {QStringLiteral("item"), QVariant::fromValue(ChannelRef(request.item))},
        {QStringLiteral("enhanced"), request.enhanced},
    };
    auto host = std::make_unique<HomeRouteHost>(std::move(request));
    QJSEngine::setObjectOwnership(host.get(), QJSEngine::CppOwnership);
    const QJSValue functions =
        engine->evaluate(QString::fromUtf8(homeRouteScript)).call({engine->newQObject(host.get())});
    for (const char* name : {"onPlay", "onZap", "onNextLive", "onAlternative", "upNextFor", "favoriteFor",
                             "onPipStep", "canPipStep", "pipBlocked"}) {
        const QJSValue function = functions.property(QString::fromLatin1(name));
        if (function.isCallable()) inputs.insert(QString::fromLatin1(name), QVariant::fromValue(function));
    }
    QCoro::Task<bool> opening = route->openPlayerFullscreen(std::move(inputs));
    const bool parked = co_await std::move(opening);
    co_return parked;
}

#include "home_fullscreen_route.moc"
