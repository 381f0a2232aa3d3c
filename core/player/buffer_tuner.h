#pragma once

#include <chrono>
#include <optional>

#include "core/player/buffer_plan.h"

// How troubled one provider host's streams of one kind (live or not) have been, as a level
// from 0 to 4 that picks the buffer plan. Trouble raises the level, quiet time lowers it.
// Every operation takes the current steady time, so the time rules can run on a fake clock;
// each answers whether the plan changed.
class BufferTuner {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int maxLevel = 4;

    explicit BufferTuner(bool live) : live_(live) {}

    bool live() const { return live_; }
    int level() const { return level_; }
    int ceiling() const { return ceiling_; }
    std::optional<Clock::time_point> changedAt() const { return changedAt_; }

    BufferPlan plan() const { return planFor(live_, level_); }
    static BufferPlan planFor(bool live, int level);

    bool onInterruption(Clock::time_point now) { return raise(now, 1); }
    bool onReconnect(Clock::time_point now) { return raise(now, 2); }
    bool onStallEnded(std::chrono::milliseconds length, Clock::time_point now);
    // Called every 2 s while a stream plays or buffers: calms the level down after 180 s of quiet.
    bool tick(Clock::time_point now);

private:
    bool raise(Clock::time_point now, int step);

    bool live_;
    int level_ = 0;
    int ceiling_ = maxLevel;
    std::optional<Clock::time_point> changedAt_;
};
