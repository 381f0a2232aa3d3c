/*
 * Runs a frame watcher while the item is marked as running and sits in a window. Changes of either
 * go through follow, which makes the watcher when first needed and starts or stops it.
 */
#include "app/widgets/motion_frame_watch.h"

#include <QQuickWindow>

#include "app/diagnostics/frame_timing_watcher.h"
#include "app/device/motion_policy.h"
#include "app/platform/frame_timing_source.h"

MotionFrameWatch::MotionFrameWatch(QQuickItem* parent) : QQuickItem(parent) {}

MotionFrameWatch::~MotionFrameWatch()
{
    if (watcher_) watcher_->stop();
}

void MotionFrameWatch::setRunning(bool running)
{
    if (running == running_) return;
    running_ = running;
    follow();
    emit runningChanged();
}

bool MotionFrameWatch::watching() const
{
    return watcher_ && watcher_->isListening();
}

void MotionFrameWatch::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change != ItemSceneChange) return;
    // Another window times other frames: start again with it.
    if (watcher_) watcher_->stop();
    // The watcher goes first, as it was built on a reference to the timings.
    watcher_.reset();
    timings_.reset();
    follow();
    // The flag itself is unchanged, but watching shares this signal and may differ now.
    emit runningChanged();
}

void MotionFrameWatch::follow()
{
    if (!running_) {
        if (watcher_) watcher_->stop();
        return;
    }
    MotionPolicy* policy = MotionPolicy::instance();
    // Without a window nothing starts yet; itemChange calls again when the item enters one.
    if (!policy || !window()) return;
    if (!watcher_) {
        timings_ = std::make_unique<QuickWindowFrameTimings>(window());
        watcher_ = std::make_unique<FrameTimingWatcher>(*policy, *timings_);
    }
    watcher_->start();
}
