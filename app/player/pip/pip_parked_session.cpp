/*
 * Stands in for a screen that has gone. Both signals of the player lead to onPlayerChanged(),
 * which asks for dismissal when the player is idle and otherwise sends a fresh state, provided
 * this session is on top. After dispose() neither path does anything.
 */
#include "app/player/pip/pip_parked_session.h"

#include "app/player/pip/pip_coordinator.h"

PipParkedSession::PipParkedSession(PipCoordinator& coordinator, PlayerController* player, bool heldByPlatform)
    : coordinator_(coordinator), player_(player), heldByPlatform_(heldByPlatform)
{
    if (!player) return;
    changed_ = connect(player, &PlayerController::changed, this, &PipParkedSession::onPlayerChanged);
    playback_ = connect(player, &PlayerController::playbackChanged, this, &PipParkedSession::onPlayerChanged);
}

void PipParkedSession::onPlayerChanged()
{
    if (disposed_) return;
    if (!player_ || player_->phase() == PlayerPhase::idle) {
        coordinator_.dismissParked();
        return;
    }
    resync();
}

void PipParkedSession::resync()
{
    if (disposed_ || coordinator_.top() != this || !player_) return;
    PipState state;
    state.armed = false;
    state.aspect = pipAspectOf(player_);
    state.playing = player_->playback().playing;
    state.canStep = false;
    coordinator_.update(state, false, QStringLiteral("ventana flotante sola"));
}

void PipParkedSession::dispose()
{
    if (disposed_) return;
    disposed_ = true;
    disconnect(changed_);
    disconnect(playback_);
    // The flag is cleared before the call and disposed_ is already set, so closeParked() goes out
    // at most once.
    if (heldByPlatform_) {
        heldByPlatform_ = false;
        coordinator_.platform().closeParked();
    }
}
