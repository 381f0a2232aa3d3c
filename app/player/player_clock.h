#pragma once

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

// A running timer; destroying it cancels it.
class PlayerTimer {
public:
    virtual ~PlayerTimer() = default;
};

// The player's time: the steady clock and timers on the UI thread's event loop. Tests drive a
// manual one (tests/support/fake_player_clock.h) so that rules measured in seconds run at once.
class PlayerClock {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    using duration = std::chrono::steady_clock::duration;

    virtual ~PlayerClock() = default;

    virtual TimePoint now() const = 0;
    // Calls `fire` once after the delay, unless the timer was destroyed first.
    virtual std::unique_ptr<PlayerTimer> once(std::chrono::milliseconds delay,
                                              std::function<void()> fire) = 0;
    // Calls `tick` every interval until the timer is destroyed.
    virtual std::unique_ptr<PlayerTimer> every(std::chrono::milliseconds interval,
                                               std::function<void()> tick) = 0;

    // Completes after the delay. The clock must outlive the wait.
    QCoro::Task<void> sleep(std::chrono::milliseconds delay);

    // The steady clock and QTimer.
    static std::shared_ptr<PlayerClock> system();
};

// Elapsed playing time: runs between start() and stop(), adding up across runs until reset().
class PlayerStopwatch {
public:
    void start(PlayerClock::TimePoint now);
    void stop(PlayerClock::TimePoint now);
    void reset();
    bool running() const { return runningSince_.has_value(); }
    std::chrono::milliseconds elapsed(PlayerClock::TimePoint now) const;

private:
    std::chrono::milliseconds banked_{0};
    std::optional<PlayerClock::TimePoint> runningSince_;
};
