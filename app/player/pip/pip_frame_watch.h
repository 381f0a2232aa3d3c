#pragma once

#include <QObject>

class QQuickWindow;

// Tells whether one of the watched windows is producing a frame right now: from the moment its
// update request (or expose) is delivered, through animations, polish and the scene graph's
// sync, until the event loop gets back to queued calls.
class PipFrameWatch : public QObject {
    Q_OBJECT
public:
    static PipFrameWatch* instance();
    static bool producing() { return instance()->producing_; }

    // Idempotent; the watch ends with the window.
    void watch(QQuickWindow* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    using QObject::QObject;
    bool producing_ = false;
    bool clearPosted_ = false;
};
