/*
 * Keeps a stack of player sessions whose last entry is in front, and hands the current state to
 * the platform. A new state comes in through update; when the front session leaves, detach has the
 * next one resync, or resets the state and leaves picture-in-picture if none remains. The setters
 * signal only real changes. The armed property may lag behind state_.armed, because its change is
 * held back while a frame is being produced.
 */
#include "app/player/pip/pip_coordinator.h"

#include <QCoreApplication>
#include <QJSEngine>

#include "app/player/pip/pip_frame_watch.h"
#include "app/player/pip/pip_parked_session.h"

double pipAspectOf(const PlayerController* player)
{
    // A missing player, an engine that is not VideoSized and an unknown ratio all fall through to
    // the default. NativePlaybackEngine, which reports no ratio, takes that path.
    if (player) {
        if (const auto* sized = dynamic_cast<const VideoSized*>(player->engine())) {
            const std::optional<double> aspect = sized->videoAspectRatio();
            if (aspect) return *aspect;
        }
    }
    return PipState::defaultAspect;
}

// The order matters: diagnostics() picks these names by index, so moving one here means changing
// its line there.
const QStringList& PipCoordinator::diagnosticsKeys()
{
    // The settings screen reads these names.
    static const QStringList keys = {
        QStringLiteral("dartSupported"), QStringLiteral("dartActive"), QStringLiteral("dartArmed"),
        QStringLiteral("dartReason"),    QStringLiteral("dartSession"), QStringLiteral("dartManual"),
        QStringLiteral("dartAspect"),    QStringLiteral("dartPlaying")};
    return keys;
}

namespace {

PipCoordinator*& installedPipCoordinator()
{
    // Returned by reference, so that instance() can fill it and install() can replace it.
    static PipCoordinator* installed = nullptr;
    return installed;
}

} // namespace

PipCoordinator* PipCoordinator::instance()
{
    PipCoordinator*& installed = installedPipCoordinator();
    // The application object becomes the parent and deletes this one at its end.
    if (!installed) installed = new PipCoordinator(std::make_unique<NoPipPlatform>(), QCoreApplication::instance());
    return installed;
}

void PipCoordinator::install(PipCoordinator* coordinator)
{
    // The coordinator replaced here is not deleted, as players and QML engines may still hold it.
    installedPipCoordinator() = coordinator;
}

PipCoordinator* PipCoordinator::create(QQmlEngine*, QJSEngine*)
{
    PipCoordinator* coordinator = instance();
    // Shared by every engine: no engine may delete it.
    QJSEngine::setObjectOwnership(coordinator, QJSEngine::CppOwnership);
    return coordinator;
}

PipCoordinator::PipCoordinator(std::unique_ptr<PipPlatform> platform, QObject* parent)
    : QObject(parent), platform_(std::move(platform)), frameProbe_(&PipFrameWatch::producing)
{
}

PipCoordinator::~PipCoordinator()
{
    if (parked_) {
        parked_->dispose();
        // Deleted directly, not through the event loop: the session was made with a reference to
        // this coordinator, which is going away.
        delete parked_;
    }
}

QList<PlayerController*> PipCoordinator::watched() const
{
    QList<PlayerController*> players;
    // Entries of destroyed players are skipped here and removed at the next registration.
    for (const QPointer<PlayerController>& player : watched_)
        if (player) players.append(player.data());
    return players;
}

void PipCoordinator::attach(PipSession* session)
{
    if (!session) return;
    // Removed first, so a session stands on the stack at most once.
    sessions_.removeAll(session);
    sessions_.append(session);
    emit overlayPlayerChanged();
}

void PipCoordinator::detach(PipSession* session)
{
    // Read before the removal, because afterwards it could not be told whether the front session
    // left.
    PipSession* wasTop = top();
    sessions_.removeAll(session);
    // A session further down leaves without a signal, as neither the overlay player nor the state
    // depends on it.
    if (session != wasTop) return;
    emit overlayPlayerChanged();
    if (PipSession* next = top()) {
        next->resync();
        // With a session left, the reset below is skipped; the state is then the new front
        // session's to report.
        return;
    }
    setManual(false);
    // If a frame defers this, the queued call reads state_.armed later, after the reset below.
    setArmed(false);
    state_ = PipState{};
    platform_->update(state_);
    emit stateChanged();
    if (active_) {
        // Cleared before exit(), so a platform that answers with setActive(false) finds nothing to
        // change and causes no second signal.
        active_ = false;
        emit activeChanged();
        emit overlayPlayerChanged();
        platform_->exit();
    }
}

void PipCoordinator::update(const PipState& state, bool manual, const QString& session, const QString& reason)
{
    setManual(manual);
    if (reason != reason_ || session != session_) {
        reason_ = reason;
        session_ = session;
        emit updated();
    }
    // Runs before state_ is replaced, which works for the deferred case too: the queued call runs
    // later and reads the new state.
    setArmed(state.armed);
    // The platform is not told again of a state equal to the last one.
    if (state == state_) return;
    state_ = state;
    platform_->update(state_);
    emit stateChanged();
}

QCoro::Task<bool> PipCoordinator::enterFromBack()
{
    // Tests the state, not armed_, which may still be waiting for a frame to end.
    if (!state_.armed) co_return false;
    QCoro::Task<bool> entering = platform_->enter();
    co_return co_await std::move(entering);
}

QCoro::Task<bool> PipCoordinator::enterNow()
{
    if (!manual_) co_return false;
    QCoro::Task<bool> entering = platform_->enter();
    co_return co_await std::move(entering);
}

QCoro::QmlTask PipCoordinator::enterNowTask()
{
    return enterNow();
}

PlayerController* PipCoordinator::overlayPlayer() const
{
    PipSession* front = top();
    if (!active_ || !front || !front->isInline()) return nullptr;
    return front->player();
}

void PipCoordinator::dismissParked()
{
    if (!parked_) return;
    PipParkedSession* released = parked_;
    released->dispose();
    // Cleared before detach, so a slot of its signals that calls dismissParked again returns at
    // once.
    parked_ = nullptr;
    detach(released);
    // Its own notification may be what dismisses it.
    released->deleteLater();
    platform_->closeParked();
}

void PipCoordinator::watchForBackgroundPause(PlayerController* player)
{
    // Each registration also clears out destroyed players, which keeps the list from growing; a
    // null player does only that.
    watched_.removeIf([](const QPointer<PlayerController>& entry) { return entry.isNull(); });
    if (player) watched_.append(QPointer<PlayerController>(player));
}

QCoro::Task<void> PipCoordinator::openSystemSettings()
{
    QCoro::Task<void> opening = platform_->openSystemSettings();
    co_await std::move(opening);
}

QCoro::Task<QVariantMap> PipCoordinator::diagnostics()
{
    QCoro::Task<QVariantMap> asking = platform_->diagnostics();
    QVariantMap map = co_await std::move(asking);
    const QStringList& keys = diagnosticsKeys();
    // Inserted after the platform's members, so on an equal name the coordinator's value wins.
    map.insert(keys[0], supported_);
    map.insert(keys[1], active_);
    map.insert(keys[2], state_.armed);
    map.insert(keys[3], reason_);
    map.insert(keys[4], session_);
    map.insert(keys[5], manual_);
    map.insert(keys[6], state_.aspect);
    map.insert(keys[7], state_.playing);
    co_return map;
}

PlaybackEngine* PipCoordinator::engineOf(PlayerController* player) const
{
    PlaybackEngine* engine = player ? player->engine() : nullptr;
    // The player owns it; QML would otherwise collect an object an invokable hands it.
    if (engine) QJSEngine::setObjectOwnership(engine, QJSEngine::CppOwnership);
    return engine;
}

void PipCoordinator::setSupported(bool supported)
{
    if (supported == supported_) return;
    supported_ = supported;
    emit supportedChanged();
}

void PipCoordinator::setActive(bool active)
{
    if (active == active_) return;
    active_ = active;
    emit activeChanged();
    // overlayPlayer() depends on active_, so its readers must be told as well.
    emit overlayPlayerChanged();
}

void PipCoordinator::park(PlayerController* player, bool heldByPlatform)
{
    if (!player) return;
    // One parked session at a time: the earlier one is released before its pointer is overwritten.
    // A null player returns above and leaves it alone.
    dismissParked();
    parked_ = new PipParkedSession(*this, player, heldByPlatform);
    attach(parked_);
    parked_->resync();
}

void PipCoordinator::setFrameProbe(std::function<bool()> probe)
{
    // An empty function brings back the default, so setArmed can call the probe without a test.
    frameProbe_ = probe ? std::move(probe) : std::function<bool()>(&PipFrameWatch::producing);
}

void PipCoordinator::setManual(bool manual)
{
    if (manual == manual_) return;
    manual_ = manual;
    emit manualChanged();
}

void PipCoordinator::setArmed(bool armed)
{
    // armed_ is the last announced value. If one frame brings true and then false, the first
    // queues a call and the second returns here; the queued call then reads false from state_ and
    // signals nothing.
    if (armed == armed_) return;
    if (frameProbe_()) {
        // Never inside a frame: after it, with the state's value at that moment.
        if (!armedPending_) {
            // One queued call serves all changes made until it runs.
            armedPending_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Cleared first, so a change made by a slot of armedChanged can queue a call
                    // of its own.
                    armedPending_ = false;
                    applyArmed(state_.armed);
                },
                Qt::QueuedConnection);
        }
        return;
    }
    applyArmed(armed);
}

void PipCoordinator::applyArmed(bool armed)
{
    if (armed == armed_) return;
    armed_ = armed;
    emit armedChanged();
}

std::unique_ptr<PlayerController> createWatchedPlayer(std::shared_ptr<AdGate> adGate, bool lite,
                                                      PlayerPreferences* preferences)
{
    std::unique_ptr<PlayerController> controller = createPlatformPlayer(std::move(adGate), lite, preferences);
    // Goes through instance(), so the program's own coordinator must be installed before the first
    // player is made. The watch holds only a QPointer; the caller owns the player.
    PipCoordinator::instance()->watchForBackgroundPause(controller.get());
    return controller;
}
