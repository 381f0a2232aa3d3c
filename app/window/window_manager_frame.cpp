/*
 * Carries out the caption operations on a WindowShell and mirrors the shell's events into the
 * maximized and fullscreen state. Fullscreen changes are coroutines run through one chain:
 * entering from a maximized window restores it first and waits for that, and leaving maximizes it
 * again. Shell events and completed fullscreen changes go to the diagnostic log. Time and sleeping
 * come in through the constructor, with real ones as defaults.
 */
#include "app/window/window_manager_frame.h"

#include <QCoro/QCoroTimer>
#include <QElapsedTimer>
#include <QTimer>

#include "app/diagnostics/diagnostic_log.h"
#include "app/platform/window_shell.h"
#include "core/util/console_log.h"

namespace {
QCoro::Task<void> realSleep(std::chrono::milliseconds duration)
{
    // The timer lives in the coroutine's frame, so it survives the suspension until it fires.
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

QString eventLine(WindowShell::Event event)
{
    switch (event) {
    case WindowShell::Event::maximized: return QStringLiteral("maximizada");
    case WindowShell::Event::unmaximized: return QStringLiteral("restaurada");
    case WindowShell::Event::enteredFullscreen: return QStringLiteral("entró en pantalla completa");
    case WindowShell::Event::leftFullscreen: return QStringLiteral("salió de pantalla completa");
    case WindowShell::Event::minimized: return QStringLiteral("minimizada");
    case WindowShell::Event::restoredFromMinimized: return QStringLiteral("restaurada desde minimizada");
    case WindowShell::Event::resized: return QStringLiteral("redimensionada");
    case WindowShell::Event::moved: return QStringLiteral("movida");
    case WindowShell::Event::focused: return QStringLiteral("con foco");
    case WindowShell::Event::lostFocus: return QStringLiteral("sin foco");
    }
    return {};
}
}

WindowManagerFrame::WindowManagerFrame(WindowShell& shell, Clock clock, Sleep sleep, QObject* parent)
    : WindowFrame(parent),
      m_shell(shell),
      m_clock(clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); })),
      m_sleep(sleep ? std::move(sleep) : Sleep(realSleep))
{
    connect(&shell, &WindowShell::windowEvent, this, [this](WindowShell::Event e) { onWindowEvent(int(e)); });
    // Events only report changes, so the starting state has to be read from the shell.
    setMaximized(shell.isMaximized());
}

std::unique_ptr<WindowManagerFrame> WindowManagerFrame::create(WindowShell& shell, const QString& title)
{
    // The window is shown before the frame exists; the constructor then picks up whether it came
    // up maximized.
    shell.prepareAndShow(title);
    return std::make_unique<WindowManagerFrame>(shell);
}

QCoro::Task<void> WindowManagerFrame::setFullscreen(bool fullscreen)
{
    auto step = m_fullscreenChain.run([this, fullscreen]() { return fullscreenStep(fullscreen); });
    co_await std::move(step);
}

QCoro::Task<void> WindowManagerFrame::fullscreenStep(bool fullscreen)
{
    // Checked inside the chained step rather than in setFullscreen, so the comparison uses the
    // state left by earlier calls. For true followed by false, the second call sees the first
    // one's result.
    if (fullscreen == isFullscreen()) co_return;
    QElapsedTimer stopwatch;
    stopwatch.start();
    if (fullscreen) {
        // Remembered before unmaximize(), since afterwards the shell can no longer tell; the way
        // out of fullscreen relies on it.
        m_wasMaximized = m_shell.isMaximized();
        if (m_wasMaximized) {
            m_shell.unmaximize();
            auto restored = waitUntilRestored();
            co_await std::move(restored);
        }
        m_shell.setFullscreen(true);
    } else {
        m_shell.setFullscreen(false);
        if (m_wasMaximized) {
            m_wasMaximized = false;
            auto pause = m_sleep(beforeMaximizeAgain);
            co_await std::move(pause);
            m_shell.maximize();
        }
    }
    // Does nothing if the shell's own event has already set this state.
    setFullscreenState(fullscreen);
    const QString text = QStringLiteral("pantalla completa %1 en %2 ms")
                             .arg(fullscreen ? QStringLiteral("activada") : QStringLiteral("desactivada"))
                             .arg(stopwatch.elapsed());
    consoleLine(text);
    diagnosticLog.write(QStringLiteral("ventana: ") + text);
}

QCoro::Task<void> WindowManagerFrame::waitUntilRestored()
{
    // Polls until the shell no longer reports maximized, then pauses once more to settle. Past the
    // deadline it returns normally, so fullscreen is entered even if the window never reported
    // being restored.
    const auto deadline = m_clock() + restoreDeadline;
    for (;;) {
        if (!m_shell.isMaximized()) {
            auto settle = m_sleep(afterRestore);
            co_await std::move(settle);
            co_return;
        }
        if (m_clock() >= deadline) co_return;
        auto poll = m_sleep(restorePoll);
        co_await std::move(poll);
    }
}

void WindowManagerFrame::startDragging()
{
    m_shell.startDragging();
}

void WindowManagerFrame::startResizing(int edges)
{
    m_shell.startResizing(Qt::Edges(edges));
}

void WindowManagerFrame::close()
{
    m_shell.close();
}

void WindowManagerFrame::minimize()
{
    m_shell.minimize();
}

void WindowManagerFrame::toggleMaximize()
{
    // Asks the shell for the present state; the frame's own property follows later, through the
    // resulting event.
    if (m_shell.isMaximized())
        m_shell.unmaximize();
    else
        m_shell.maximize();
}

void WindowManagerFrame::onWindowEvent(int raw)
{
    const auto event = WindowShell::Event(raw);
    switch (event) {
    case WindowShell::Event::maximized: setMaximized(true); break;
    case WindowShell::Event::unmaximized: setMaximized(false); break;
    case WindowShell::Event::enteredFullscreen: setFullscreenState(true); break;
    case WindowShell::Event::leftFullscreen: setFullscreenState(false); break;
    // The remaining events change no state here and are only logged.
    default: break;
    }
    diagnosticLog.write(QStringLiteral("ventana: ") + eventLine(event));
}
