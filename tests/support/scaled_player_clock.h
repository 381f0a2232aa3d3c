#pragma once

#include <algorithm>
#include <chrono>

#include "app/player/player_clock.h"

// Real time running `factor` times faster for the player: its waits (reconnect spacing, stall
// limits) pass in a fraction of the wall time while a real engine plays beside it. Only the
// order of what happens is for tests to check; the exact waits are the fake clock's.
class ScaledPlayerClock : public PlayerClock {
public:
    explicit ScaledPlayerClock(int factor) : factor_(factor), origin_(std::chrono::steady_clock::now()) {}

    TimePoint now() const override { return origin_ + (std::chrono::steady_clock::now() - origin_) * factor_; }
    std::unique_ptr<PlayerTimer> once(std::chrono::milliseconds delay, std::function<void()> fire) override
    {
        return system()->once(scaled(delay), std::move(fire));
    }
    std::unique_ptr<PlayerTimer> every(std::chrono::milliseconds interval, std::function<void()> tick) override
    {
        return system()->every(std::max(scaled(interval), std::chrono::milliseconds(1)), std::move(tick));
    }

private:
    std::chrono::milliseconds scaled(std::chrono::milliseconds delay) const { return delay / factor_; }

    int factor_;
    TimePoint origin_;
};
