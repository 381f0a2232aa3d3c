#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "app/window/window_frame.h"
#include "core/util/serial_task_queue.h"

class WindowShell;

// The program's own frame over a window shell. Fullscreen switches are queued; entering from a
// maximized window restores it first (the window manager would otherwise keep the maximized
// geometry), and leaving maximizes it again.
class WindowManagerFrame : public WindowFrame {
    Q_OBJECT

public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    using Sleep = std::function<QCoro::Task<void>(std::chrono::milliseconds)>;

    // Waits are injectable so tests run without sleeping; the defaults use real time.
    explicit WindowManagerFrame(WindowShell& shell, Clock clock = {}, Sleep sleep = {}, QObject* parent = nullptr);

    // Prepares and shows the window (no system title bar, 640 × 480 at least, the title), then
    // makes the frame. Throws when the shell refuses.
    static std::unique_ptr<WindowManagerFrame> create(WindowShell& shell, const QString& title);

    bool isCustom() const override { return true; }
    QCoro::Task<void> setFullscreen(bool fullscreen) override;
    void startDragging() override;
    void startResizing(int edges) override;
    void close() override;
    void minimize() override;
    void toggleMaximize() override;

    static constexpr std::chrono::milliseconds restoreDeadline{2000};
    static constexpr std::chrono::milliseconds restorePoll{25};
    static constexpr std::chrono::milliseconds afterRestore{120};
    static constexpr std::chrono::milliseconds beforeMaximizeAgain{80};

private:
    QCoro::Task<void> fullscreenStep(bool fullscreen);
    QCoro::Task<void> waitUntilRestored();
    void onWindowEvent(int event);

    WindowShell& m_shell;
    Clock m_clock;
    Sleep m_sleep;
    bool m_wasMaximized = false;
    SerialTaskQueue m_fullscreenChain;
};
