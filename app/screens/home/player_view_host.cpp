#include "app/screens/home/player_view_host.h"

#include <QJSEngine>
#include <QQmlEngine>

#include "app/player/channel_ref.h"
#include "app/screens/home/home_controller.h"
#include "app/widgets/player/up_next_ui.h"

namespace {

ChannelPtr playerViewHostEntryOf(const QVariant& value)
{
    if (value.metaType() == QMetaType::fromType<ChannelRef>()) return value.value<ChannelRef>().entry();
    return upNextEntryOf(value);
}

QVariant playerViewHostRefOf(const std::function<ChannelPtr(const ChannelPtr&)>& lookUp,
                             const QVariant& entry)
{
    const ChannelPtr found = playerViewHostEntryOf(entry);
    if (!found || !lookUp) return {};
    const ChannelPtr result = lookUp(found);
    return result ? QVariant::fromValue(ChannelRef(result)) : QVariant();
}

// The player view's functions over a host.
constexpr const char* playerViewHostScript = R"((function (h) {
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

PlayerViewHost::PlayerViewHost(QObject* parent) : QObject(parent) {}

PlayerViewHost::PlayerViewHost(PlayerFullscreenRequest request, QObject* parent)
    : QObject(parent), request_(std::move(request))
{
}

PlayerViewHost::~PlayerViewHost() = default;

void PlayerViewHost::setHome(HomeController* home)
{
    if (home_ == home) return;
    disconnect(homeConnection_);
    home_ = home;
    if (home_) homeConnection_ = connect(home_, &HomeController::changed, this, &PlayerViewHost::refresh);
    request_ = {};
    refresh();
    emit homeChanged();
}

void PlayerViewHost::refresh()
{
    const bool hadZap = hasZap();
    QObject* hadLibrary = library();
    request_ =
        home_ && !home_->disposed() ? home_->selection().callbacks(nullptr) : PlayerFullscreenRequest{};
    if (hadZap != hasZap() || hadLibrary != library()) emit homeChanged();
}

QJSValue PlayerViewHost::functions(QJSEngine* engine)
{
    if (!engine) engine = qmlEngine(this);
    if (!engine) return {};
    QJSValue maker = engine->evaluate(QString::fromUtf8(playerViewHostScript));
    return maker.call({engine->newQObject(this)});
}

void PlayerViewHost::play(const QVariant& entry)
{
    if (const ChannelPtr found = playerViewHostEntryOf(entry); found && request_.select)
        request_.select(found);
}

void PlayerViewHost::zap(int step)
{
    if (request_.zap) request_.zap(step);
}

QVariant PlayerViewHost::nextLive(const QVariant& entry) const
{
    return playerViewHostRefOf(request_.nextLive, entry);
}

QVariant PlayerViewHost::alternative(const QVariant& entry) const
{
    return playerViewHostRefOf(request_.alternativeFor, entry);
}

QVariant PlayerViewHost::upNext(const QVariant& entry) const
{
    const ChannelPtr found = playerViewHostEntryOf(entry);
    if (!found || !request_.upNextFor) return {};
    const std::optional<UpNext> next = request_.upNextFor(found);
    return next ? QVariant(upNextToVariant(*next)) : QVariant();
}

QVariant PlayerViewHost::favorite(const QVariant& entry)
{
    const ChannelPtr found = playerViewHostEntryOf(entry);
    if (!found || !request_.favoriteFor) return {};
    std::optional<FavoriteToggle> toggle = request_.favoriteFor(found);
    if (!toggle) return {};
    const QVariantMap shown{{QStringLiteral("key"), toggle->key},
                            {QStringLiteral("addLabel"), toggle->addLabel},
                            {QStringLiteral("removeLabel"), toggle->removeLabel}};
    favorites_.insert(toggle->key, std::move(*toggle));
    return shown;
}

bool PlayerViewHost::isFavorite(const QString& key) const
{
    const auto found = favorites_.constFind(key);
    return found != favorites_.constEnd() && found->isFavorite && found->isFavorite();
}

void PlayerViewHost::toggleFavorite(const QString& key)
{
    const auto found = favorites_.constFind(key);
    if (found != favorites_.constEnd() && found->toggle) found->toggle();
}

void PlayerViewHost::pipStep(int step)
{
    if (request_.pipStep) request_.pipStep(step);
}

bool PlayerViewHost::canPipStep() const
{
    return request_.canPipStep && request_.canPipStep();
}

bool PlayerViewHost::pipBlocked() const
{
    return request_.pipBlocked && request_.pipBlocked();
}
