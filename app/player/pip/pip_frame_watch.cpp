/*
 * Marks the time in which a watched window makes a frame. The shared instance filters window
 * events, raises a flag on those that start a frame, and lowers it from a queued call.
 */
#include "app/player/pip/pip_frame_watch.h"

#include <QCoreApplication>
#include <QEvent>
#include <QQuickWindow>

PipFrameWatch* PipFrameWatch::instance()
{
    static PipFrameWatch* watch = new PipFrameWatch(QCoreApplication::instance());
    return watch;
}

void PipFrameWatch::watch(QQuickWindow* window)
{
    if (!window || window->property("vexiloPipFrameWatch").toBool()) return;
    window->setProperty("vexiloPipFrameWatch", true);
    window->installEventFilter(this);
}

bool PipFrameWatch::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::UpdateRequest || event->type() == QEvent::Expose) {
        // The frame is made while this event is delivered; a queued call runs only after it.
        producing_ = true;
        // One pending clear serves every frame event that arrives before it runs, so a burst posts
        // a single call.
        if (!clearPosted_) {
            clearPosted_ = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    clearPosted_ = false;
                    producing_ = false;
                },
                Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}
