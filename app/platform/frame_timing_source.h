#pragma once

#include <QObject>
#include <QPointer>

class QQuickWindow;

// Reports when frames finish, in microseconds of a monotonic clock.
class FrameTimingSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // May be emitted from the render thread; receivers on the UI thread get it queued.
    void frameFinished(qint64 timestampMicros);
};

// Stamps every frame a Qt Quick window swaps, when it is swapped.
class QuickWindowFrameTimings final : public FrameTimingSource {
    Q_OBJECT
public:
    explicit QuickWindowFrameTimings(QQuickWindow* window, QObject* parent = nullptr);

    static qint64 monotonicMicros();

private:
    QPointer<QQuickWindow> window_;
};
