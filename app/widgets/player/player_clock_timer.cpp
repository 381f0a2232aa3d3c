/*
 * Runs a one-shot delay on the player's clock, where holding the timer handle is what counts as
 * running. A new player or interval restarts a running delay in full; setting running to true
 * again does not.
 */
#include "app/widgets/player/player_clock_timer.h"

#include <algorithm>

#include "app/player/player_controller.h"

PlayerClockTimer::PlayerClockTimer(QObject* parent) : QObject(parent) {}

PlayerClockTimer::~PlayerClockTimer() = default;

void PlayerClockTimer::setPlayer(PlayerController* player)
{
    if (player_ == player) return;
    player_ = player;
    clock_ = player ? player->clock() : nullptr;
    if (timer_) start();
    emit playerChanged();
}

void PlayerClockTimer::setInterval(int ms)
{
    if (interval_ == ms) return;
    interval_ = ms;
    if (timer_) start();
    emit intervalChanged();
}

void PlayerClockTimer::setRunning(bool on)
{
    if (running() == on) return;
    if (on)
        start();
    else
        timer_.reset();
    emit runningChanged();
}

void PlayerClockTimer::start()
{
    if (!clock_) clock_ = PlayerClock::system();
    // A negative interval counts as zero.
    timer_ = clock_->once(std::chrono::milliseconds(std::max(interval_, 0)), [this] { fire(); });
}

void PlayerClockTimer::fire()
{
    // The clock drops its entry before calling: only the handle is left to release. A handler
    // may end this timer's owner.
    timer_.reset();
    // `running()` is already false here, so a handler of the first signal can start a new delay,
    // which is kept.
    QPointer<PlayerClockTimer> self(this);
    emit runningChanged();
    if (self) emit triggered();
}
