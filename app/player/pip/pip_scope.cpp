/*
 * Ties a QML player screen to the coordinator for as long as it sits in a window. mount() attaches
 * the scope and leave() detaches it; both check mounted_, so repeated calls do nothing. In
 * between, the property setters and the signals gathered by listen() lead to sync(). That reads
 * player, preferences, steps and window afresh and hands over one complete state, but only while
 * this scope is on top of the stack.
 */
#include "app/player/pip/pip_scope.h"

#include <QJSValue>
#include <QQmlContext>
#include <QQuickWindow>

#include "app/l10n/app_localizations_lookup.h"
#include "app/player/pip/pip_frame_watch.h"
#include "app/player/player_preferences.h"

PipScope::PipScope(QQuickItem* parent) : QQuickItem(parent) {}

PipScope::~PipScope()
{
    leave();
}

PipCoordinator* PipScope::coordinator() const
{
    return coordinator_ ? coordinator_.data() : PipCoordinator::instance();
}

void PipScope::setCoordinator(PipCoordinator* coordinator)
{
    if (coordinator == coordinator_) return;
    // The scope leaves the old coordinator before it mounts on the new one, so it is never
    // attached to both.
    const bool wasMounted = mounted_;
    if (wasMounted) leave();
    coordinator_ = coordinator;
    emit coordinatorChanged();
    if (wasMounted) mount();
}

void PipScope::setPlayer(PlayerController* player)
{
    if (player == player_) return;
    player_ = player;
    emit playerChanged();
    if (mounted_) {
        // The connections still belong to the previous player, so they are rebuilt before the new
        // one's state goes out.
        listen();
        sync();
    }
}

void PipScope::setInline(bool value)
{
    if (value == inline_) return;
    inline_ = value;
    emit inlineChanged();
    if (mounted_) sync();
}

void PipScope::setRouteCurrent(bool value)
{
    if (value == routeCurrent_) return;
    routeCurrent_ = value;
    emit routeCurrentChanged();
    if (mounted_) sync();
}

void PipScope::setSteps(PipSteps* steps)
{
    if (steps == steps_) return;
    steps_ = steps;
    emit stepsChanged();
    if (mounted_) sync();
}

void PipScope::componentComplete()
{
    QQuickItem::componentComplete();
    mount();
}

void PipScope::mount()
{
    if (mounted_) return;
    mounted_ = true;
    // Kept apart from coordinator(), whose answer can change later: leave() must detach from the
    // one that was attached.
    attachedTo_ = coordinator();
    attachedTo_->attach(this);
    listen();
    PipFrameWatch::instance()->watch(window());
    // Once, after the first frame.
    QMetaObject::invokeMethod(this, [this] { sync(); }, Qt::QueuedConnection);
}

void PipScope::itemChange(ItemChange change, const ItemChangeData& data)
{
    // A scope can enter a window before its properties are set, so it mounts here only when
    // complete; otherwise componentComplete() does it.
    if (change == ItemSceneChange) {
        // Taken out of the window (a loader let it go): it has gone, even if deleted later.
        if (!data.window)
            leave();
        else if (isComponentComplete())
            mount();
        // On a direct move to another window the scope is still mounted and mount() returns early,
        // so the new window is watched from here.
        if (data.window) PipFrameWatch::instance()->watch(data.window);
    }
    QQuickItem::itemChange(change, data);
}

void PipScope::listen()
{
    for (const QMetaObject::Connection& connection : listening_) disconnect(connection);
    listening_.clear();
    PipCoordinator* pip = coordinator();
    listening_.append(connect(pip, &PipCoordinator::supportedChanged, this, &PipScope::sync));
    if (!player_) return;
    listening_.append(connect(player_, &PlayerController::changed, this, &PipScope::sync));
    listening_.append(connect(player_, &PlayerController::playbackChanged, this, &PipScope::sync));
    if (PlayerPreferences* preferences = player_->preferences())
        listening_.append(connect(preferences, &PlayerPreferences::changed, this, &PipScope::sync));
}

void PipScope::leave()
{
    if (!mounted_) return;
    mounted_ = false;
    for (const QMetaObject::Connection& connection : listening_) disconnect(connection);
    listening_.clear();
    // Null when the coordinator was destroyed first; then there is nothing to detach from.
    if (attachedTo_) attachedTo_->detach(this);
    attachedTo_ = nullptr;
}

PipLabels PipScope::labels() const
{
    PipLabels labels;
    const AppLocalizations& fallback = currentL10n();
    labels.play = fallback.playerPlay();
    labels.pause = fallback.playerPause();
    labels.previous = fallback.pipPreviousChannel();
    labels.next = fallback.pipNextChannel();
    // The screen's own catalogue when it has one.
    const QQmlContext* context = qmlContext(this);
    const QVariant l10n = context ? context->contextProperty(QStringLiteral("l10n")) : QVariant();
    if (l10n.canConvert<QJSValue>()) {
        const QJSValue table = l10n.value<QJSValue>();
        // Replaces a label only when the table holds a string under that key, so a partial
        // catalogue still leaves four usable texts.
        const auto text = [&table](const char* key, QString& into) {
            const QJSValue value = table.property(QLatin1String(key));
            if (value.isString()) into = value.toString();
        };
        text("playerPlay", labels.play);
        text("playerPause", labels.pause);
        text("pipPreviousChannel", labels.previous);
        text("pipNextChannel", labels.next);
    }
    return labels;
}

void PipScope::sync()
{
    PipCoordinator* pip = attachedTo_;
    // With a platform without picture-in-picture every synchronisation stops here.
    if (!mounted_ || !pip || !pip->supported() || pip->top() != this || !player_) return;

    const bool current = routeCurrent_;
    const bool blocked = steps_ && steps_->pipBlocked();
    const PlayerPhase phase = player_->phase();
    // Buffering counts as playing for arming, so a stall does not disarm. The state.playing sent
    // below carries only the playback flag.
    const bool playing = (phase == PlayerPhase::playing && player_->playback().playing) ||
                         phase == PlayerPhase::buffering;
    const double aspect = pipAspectOf(player_);
    const bool hasVideo = player_->engine() != nullptr;
    QSizeF windowSize;
    // Logical size times the device ratio gives the physical pixels that PipRect uses: 960 by 540
    // at ratio 2 becomes 1920 by 1080. Without a window the size stays invalid, and
    // pipSourceRect() then returns none.
    if (const QQuickWindow* view = window()) windowSize = QSizeF(view->size()) * view->devicePixelRatio();
    const bool enabled = player_->preferences() ? player_->preferences()->pipEnabled() : true;

    PipState state;
    state.armed = pip->supported() && enabled && current && playing && hasVideo && !blocked;
    state.aspect = aspect;
    state.playing = player_->playback().playing;
    if (steps_ && player_->isLive()) state.canStep = steps_->canPipStep();
    if (!pip->active()) state.rect = pipSourceRect(windowSize, aspect);
    state.labels = labels();

    // Takes the same six values as state.armed, so it reads "armed" exactly when that flag is
    // true.
    const QString reason = pipReason({pip->supported(), enabled, current, playing, hasVideo, blocked});

    const std::optional<EngineKind> kind = player_->engineKind();
    const QString session = (inline_ ? QStringLiteral("vista previa") : QStringLiteral("pantalla completa")) +
                            QStringLiteral(", motor ") + (kind ? engineKindName(*kind) : QStringLiteral("?")) +
                            QStringLiteral(", fase ") + player_->phaseName();
    // The conditions of state.armed without playing: a paused player with video gives armed false
    // but manual true.
    const bool manual = pip->supported() && enabled && current && hasVideo && !blocked;
    pip->update(state, manual, session, reason);
}
