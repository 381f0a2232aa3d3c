/*
 * Runs the up-next countdown from a set of input flags. Each flag setter goes through setInput,
 * which stores the value and then starts or drops a one-second timer; tick lowers the count and
 * finally emits playNext. Cancelled and fired are never cleared here, so either one ends the
 * counting for this object.
 */
#include "app/widgets/player/up_next_overlay_state.h"

#include "app/player/player_controller.h"

using namespace std::chrono_literals;

UpNextOverlayState::UpNextOverlayState(QObject* parent) : QObject(parent) {}

UpNextOverlayState::~UpNextOverlayState() = default;

void UpNextOverlayState::setPlayer(QObject* player)
{
    if (player_ == player) return;
    player_ = player;
    if (auto* controller = qobject_cast<PlayerController*>(player)) setClock(controller->clock());
    emit playerChanged();
}

void UpNextOverlayState::setClock(std::shared_ptr<PlayerClock> clock)
{
    clock_ = std::move(clock);
    // The count is kept, but the current second begins again on the new clock.
    if (timer_) startTimer();
}

PlayerClock& UpNextOverlayState::clock()
{
    if (!clock_) clock_ = PlayerClock::system();
    return *clock_;
}

bool UpNextOverlayState::counting() const
{
    return hasNext_ && ended_ && autoplay_ && !paused_ && !cancelled_ && !fired_;
}

void UpNextOverlayState::setInput(bool& field, bool value)
{
    if (field == value) return;
    field = value;
    emit inputsChanged();
    startIfNeeded();
    emit stateChanged();
}

void UpNextOverlayState::startIfNeeded()
{
    // A held count keeps its value and goes on from there.
    if (!counting() || !shown_) {
        timer_.reset();
        return;
    }
    // A running timer is left alone, so an unrelated change does not restart the second.
    if (!timer_) startTimer();
}

void UpNextOverlayState::startTimer()
{
    timer_ = clock().every(1s, [this] { tick(); });
}

void UpNextOverlayState::tick()
{
    if (!shown_ || !counting()) {
        timer_.reset();
        return;
    }
    if (remaining_ > 1) {
        --remaining_;
        emit stateChanged();
        return;
    }
    // After 29 ticks the count is 1, and the 30th arrives here. fired_ is set before the signals,
    // so a slot that calls playNow gets false.
    timer_.reset();
    remaining_ = 0;
    fired_ = true;
    emit stateChanged();
    emit playNext();
}

bool UpNextOverlayState::playNow()
{
    timer_.reset();
    if (fired_) return false;
    fired_ = true;
    emit stateChanged();
    emit playNext();
    return true;
}

void UpNextOverlayState::cancel()
{
    timer_.reset();
    if (cancelled_) return;
    cancelled_ = true;
    emit stateChanged();
}
