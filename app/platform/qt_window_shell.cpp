/*
 * Turns a QWindow's signals into windowEvent reports and passes the frame's requests on to the
 * window. State changes go through onStateChanged, which compares the new state with the last one
 * kept; size and position changes go through reportOnce, which delays them to a later turn of the
 * event loop. The shell does not own the window: m_window turns null when it is destroyed.
 */
#include "app/platform/qt_window_shell.h"

#include <QTimer>

QtWindowShell::QtWindowShell(QWindow* window, QObject* parent) : WindowShell(parent), m_window(window)
{
    // Start from the window's present state, so that the first change is compared with what it
    // really was.
    m_state = window->windowState();
    connect(window, &QWindow::windowStateChanged, this, &QtWindowShell::onStateChanged);
    connect(window, &QWindow::activeChanged, this, [this] {
        if (m_window) emit windowEvent(m_window->isActive() ? Event::focused : Event::lostFocus);
    });
    const auto resized = [this] { reportOnce(Event::resized, m_resizePending); };
    const auto moved = [this] { reportOnce(Event::moved, m_movePending); };
    connect(window, &QWindow::widthChanged, this, resized);
    connect(window, &QWindow::heightChanged, this, resized);
    connect(window, &QWindow::xChanged, this, moved);
    connect(window, &QWindow::yChanged, this, moved);
}

void QtWindowShell::prepareAndShow(const QString& title)
{
    // The window must still exist here. Flags, minimum size and title are set before show, so it
    // first appears without a system frame.
    m_window->setFlags(m_window->flags() | Qt::Window | Qt::FramelessWindowHint);
    m_window->setMinimumSize(QSize(minimumWidth, minimumHeight));
    m_window->setTitle(title);
    m_window->show();
    m_window->requestActivate();
}

bool QtWindowShell::isMaximized() const
{
    return m_window && (m_window->windowStates() & Qt::WindowMaximized);
}

void QtWindowShell::maximize()
{
    if (m_window) m_window->showMaximized();
}

void QtWindowShell::unmaximize()
{
    if (m_window) m_window->showNormal();
}

void QtWindowShell::minimize()
{
    if (m_window) m_window->showMinimized();
}

void QtWindowShell::close()
{
    if (m_window) m_window->close();
}

void QtWindowShell::setFullscreen(bool fullscreen)
{
    if (!m_window) return;
    if (fullscreen)
        m_window->showFullScreen();
    else
        m_window->showNormal();
}

void QtWindowShell::startDragging()
{
    if (m_window) m_window->startSystemMove();
}

void QtWindowShell::startResizing(Qt::Edges edges)
{
    if (m_window && edges) m_window->startSystemResize(edges);
}

void QtWindowShell::onStateChanged(Qt::WindowState state)
{
    const Qt::WindowState previous = std::exchange(m_state, state);
    if (state == previous) return;
    // What was left is reported before what was entered: fullscreen to minimized gives
    // leftFullscreen, then minimized.
    if (previous == Qt::WindowMinimized) emit windowEvent(Event::restoredFromMinimized);
    if (previous == Qt::WindowFullScreen) emit windowEvent(Event::leftFullscreen);
    // Minimizing a maximized window does not count as unmaximizing it; the state it had is kept in
    // m_stateBeforeMinimize instead.
    if (previous == Qt::WindowMaximized && state != Qt::WindowMinimized) emit windowEvent(Event::unmaximized);
    switch (state) {
    case Qt::WindowMinimized:
        m_stateBeforeMinimize = previous;
        emit windowEvent(Event::minimized);
        break;
    case Qt::WindowMaximized:
        // Maximized, minimized, maximized again gives only restoredFromMinimized at the end, since
        // unmaximized was never reported in between.
        if (previous != Qt::WindowMinimized || m_stateBeforeMinimize != Qt::WindowMaximized)
            emit windowEvent(Event::maximized);
        break;
    case Qt::WindowFullScreen:
        emit windowEvent(Event::enteredFullscreen);
        break;
    default:
        // Restoring a window that was maximized before it was minimized.
        if (previous == Qt::WindowMinimized && m_stateBeforeMinimize == Qt::WindowMaximized)
            emit windowEvent(Event::unmaximized);
        break;
    }
}

void QtWindowShell::reportOnce(Event event, bool& pending)
{
    if (pending) return;
    pending = true;
    // A resize from 640x480 to 800x600 changes width and height: the first signal starts the
    // timer, the second finds pending set. With this as context, the timer call is dropped if the
    // shell goes first, so the reference to its member stays valid.
    QTimer::singleShot(0, this, [this, event, &pending] {
        // Cleared before the emit, so that a change made by a listener is reported again.
        pending = false;
        emit windowEvent(event);
    });
}
