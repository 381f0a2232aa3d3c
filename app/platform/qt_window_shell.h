#pragma once

#include <QPointer>
#include <QWindow>

#include "app/platform/window_shell.h"

// The window shell over a Qt window: frameless, with moves and resizes asked of the window
// manager. Size and position changes arrive as separate width/height and x/y signals; each
// burst within one event-loop turn is reported once. Wayland never reports moves.
class QtWindowShell : public WindowShell {
    Q_OBJECT

public:
    explicit QtWindowShell(QWindow* window, QObject* parent = nullptr);

    void prepareAndShow(const QString& title) override;
    bool isMaximized() const override;
    void maximize() override;
    void unmaximize() override;
    void minimize() override;
    void close() override;
    void setFullscreen(bool fullscreen) override;
    void startDragging() override;
    void startResizing(Qt::Edges edges) override;

    static constexpr int minimumWidth = 640;
    static constexpr int minimumHeight = 480;

private:
    void onStateChanged(Qt::WindowState state);
    void reportOnce(Event event, bool& pending);

    QPointer<QWindow> m_window;
    Qt::WindowState m_state = Qt::WindowNoState;
    Qt::WindowState m_stateBeforeMinimize = Qt::WindowNoState;
    bool m_resizePending = false;
    bool m_movePending = false;
};
