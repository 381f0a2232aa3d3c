#pragma once

#include <QtGlobal>

#include <optional>

// Decides once whether animation frames come fast enough: after the first frame it counts
// frames until one arrives at least two seconds later, then compares the rate with 24 frames
// per second. The decision never changes afterwards.
class FrameRateGuard {
public:
    enum class Verdict { slow, notSlow };

    static constexpr double minimumRate = 24.0;
    static constexpr qint64 windowMicros = 2'000'000;

    // A frame's finish time in microseconds of a monotonic clock; none while undecided.
    std::optional<Verdict> addFrame(qint64 timestampMicros);

    std::optional<Verdict> decision() const { return decision_; }

private:
    std::optional<qint64> first_;
    qint64 frames_ = 0;
    std::optional<Verdict> decision_;
};
