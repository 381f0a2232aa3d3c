/*
 * Passes frame timestamps from the source to the guard until it gives a verdict, then disconnects;
 * a slow verdict also reaches the motion policy if that still exists.
 */
#include "app/diagnostics/frame_timing_watcher.h"

FrameTimingWatcher::FrameTimingWatcher(MotionPolicy& policy, FrameTimingSource& source, QObject* parent)
    : QObject(parent), policy_(&policy), source_(&source)
{
}

void FrameTimingWatcher::start()
{
    if (connection_ || !source_) return;
    connection_ =
        connect(source_, &FrameTimingSource::frameFinished, this, &FrameTimingWatcher::frameFinished);
}

void FrameTimingWatcher::stop()
{
    disconnect(connection_);
    connection_ = {};
}

void FrameTimingWatcher::frameFinished(qint64 timestampMicros)
{
    // Frames already queued when watching stopped are the rest of a finished batch.
    if (!connection_) return;
    const auto verdict = guard_.addFrame(timestampMicros);
    if (!verdict) return;
    // Stops before reporting, so slots run by the policy's changed() already see isListening() as
    // false.
    stop();
    if (*verdict == FrameRateGuard::Verdict::slow && policy_) policy_->reportSlow();
}
