#include "app/platform/frame_timing_source.h"

#include <QQuickWindow>

#include <chrono>

QuickWindowFrameTimings::QuickWindowFrameTimings(QQuickWindow* window, QObject* parent)
    : FrameTimingSource(parent), window_(window)
{
    if (!window) return;
    // frameSwapped comes from the render thread: stamp it there, where the frame ended.
    connect(
        window, &QQuickWindow::frameSwapped, this, [this] { emit frameFinished(monotonicMicros()); },
        Qt::DirectConnection);
}

qint64 QuickWindowFrameTimings::monotonicMicros()
{
    using namespace std::chrono;
    return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}
