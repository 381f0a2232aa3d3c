/*
 * Counts the frames swapped by Qt Quick windows in one shared atomic counter. Starting creates a
 * single source under the application object; it attaches the windows that already exist and,
 * through an application-wide event filter, those shown later.
 */
#include "frame_counter.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QQuickWindow>

#include <algorithm>

FrameCounter& frameCounter()
{
    static FrameCounter counter;
    return counter;
}

QuickFrameSource::QuickFrameSource(FrameCounter& counter, QObject* parent)
    : QObject(parent), counter_(counter)
{
}

void QuickFrameSource::attach(QQuickWindow* window)
{
    if (!window) return;
    // Entries of destroyed windows have turned null; dropping them keeps the list from growing.
    std::erase_if(windows_, [](const QPointer<QQuickWindow>& known) { return known.isNull(); });
    if (std::ranges::any_of(windows_, [window](const auto& known) { return known == window; })) return;
    windows_.emplace_back(window);
    // Emitted on the render thread: count there instead of queueing one event per frame.
    FrameCounter* counter = &counter_;
    // The lambda captures the counter and not the source, so the render thread touches nothing but
    // the atomic; the counter must outlive the connection.
    connect(
        window, &QQuickWindow::frameSwapped, this, [counter] { counter->countFrame(); },
        Qt::DirectConnection);
}

void QuickFrameSource::watchApplication()
{
    auto* app = QCoreApplication::instance();
    if (!app) return;
    app->installEventFilter(this);
    if (qobject_cast<QGuiApplication*>(app)) {
        for (QWindow* window : QGuiApplication::topLevelWindows())
            attach(qobject_cast<QQuickWindow*>(window));
    }
}

bool QuickFrameSource::eventFilter(QObject* watched, QEvent* event)
{
    // A window shown again after being hidden passes here too; attach ignores it as known.
    if (event->type() == QEvent::Show && watched->isWindowType())
        attach(qobject_cast<QQuickWindow*>(watched));
    // False lets the event go on to its receiver.
    return false;
}

void startFrameCounting()
{
    static QuickFrameSource* source = nullptr;
    if (source || !QCoreApplication::instance()) return;
    // Lives as long as the application object; parenting it there also keeps it on the UI thread.
    source = new QuickFrameSource(frameCounter(), QCoreApplication::instance());
    source->watchApplication();
}
