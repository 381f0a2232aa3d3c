/*
 * Measures the mean frame rate over a first stretch of at least two seconds and keeps the verdict.
 */
#include "core/device/frame_rate_guard.h"

std::optional<FrameRateGuard::Verdict> FrameRateGuard::addFrame(qint64 timestampMicros)
{
    if (decision_) return decision_;
    if (!first_) first_ = timestampMicros;
    // The first frame only starts the clock: a 49th frame at exactly 2 s gives 48 / 2 = 24.0,
    // which is notSlow.
    const qint64 framesBefore = frames_++;
    const qint64 elapsed = timestampMicros - *first_;
    if (elapsed < windowMicros) return std::nullopt;
    const double rate = double(framesBefore) / (double(elapsed) / 1e6);
    decision_ = rate < minimumRate ? Verdict::slow : Verdict::notSlow;
    return decision_;
}
