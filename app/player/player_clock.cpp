/*
 * Supplies the current time and cancellable timers from Qt's event loop, plus a stopwatch that
 * adds up separate runs. A timer can fire only while its owner keeps the returned object, so
 * sleep() holds one in its coroutine frame until the wait completes. The stopwatch reads no clock
 * itself: callers pass in the moment, which must come from the same clock each time.
 */
#include "player_clock.h"

#include <QTimer>

#include "core/util/async_result.h"

namespace {

class QtPlayerTimer : public PlayerTimer {
public:
    QtPlayerTimer(std::chrono::milliseconds interval, bool repeat, std::function<void()> fire)
    {
        timer_.setSingleShot(!repeat);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, std::move(fire));
        timer_.start(interval);
    }

private:
    QTimer timer_;
};

class SystemPlayerClock : public PlayerClock {
public:
    TimePoint now() const override { return std::chrono::steady_clock::now(); }
    std::unique_ptr<PlayerTimer> once(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        return std::make_unique<QtPlayerTimer>(delay, false, std::move(fire));
    }
    std::unique_ptr<PlayerTimer> every(std::chrono::milliseconds interval,
                                       std::function<void()> tick) override
    {
        return std::make_unique<QtPlayerTimer>(interval, true, std::move(tick));
    }
};

} // namespace

QCoro::Task<void> PlayerClock::sleep(std::chrono::milliseconds delay)
{
    auto done = AsyncResult<bool>::make();
    // The local timer has to survive the wait; dropping it sooner would cancel the wake-up and
    // leave the coroutine suspended.
    std::unique_ptr<PlayerTimer> timer = once(delay, [done] { done->complete(true); });
    auto waiting = done->wait();
    co_await waiting;
}

std::shared_ptr<PlayerClock> PlayerClock::system()
{
    static const std::shared_ptr<PlayerClock> clock = std::make_shared<SystemPlayerClock>();
    return clock;
}

void PlayerStopwatch::start(PlayerClock::TimePoint now)
{
    // A repeated start keeps the first moment, so it can be called on every state report without
    // losing time.
    if (!runningSince_) runningSince_ = now;
}

void PlayerStopwatch::stop(PlayerClock::TimePoint now)
{
    if (!runningSince_) return;
    banked_ += std::chrono::duration_cast<std::chrono::milliseconds>(now - *runningSince_);
    runningSince_.reset();
}

void PlayerStopwatch::reset()
{
    banked_ = std::chrono::milliseconds(0);
    runningSince_.reset();
}

std::chrono::milliseconds PlayerStopwatch::elapsed(PlayerClock::TimePoint now) const
{
    if (!runningSince_) return banked_;
    return banked_ + std::chrono::duration_cast<std::chrono::milliseconds>(now - *runningSince_);
}
