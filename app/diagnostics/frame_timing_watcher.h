#pragma once

#include <QObject>
#include <QPointer>

#include "app/device/motion_policy.h"
#include "app/platform/frame_timing_source.h"
#include "core/device/frame_rate_guard.h"

// Watches the frames of a running decorative animation with a guard of its own: a slow verdict
// stops watching and reports to the motion policy, a fast one just stops watching.
class FrameTimingWatcher : public QObject {
    Q_OBJECT
public:
    FrameTimingWatcher(MotionPolicy& policy, FrameTimingSource& source, QObject* parent = nullptr);

    // Starting twice listens once.
    void start();
    void stop();
    bool isListening() const { return static_cast<bool>(connection_); }

private:
    void frameFinished(qint64 timestampMicros);

    QPointer<MotionPolicy> policy_;
    QPointer<FrameTimingSource> source_;
    FrameRateGuard guard_;
    QMetaObject::Connection connection_;
};
