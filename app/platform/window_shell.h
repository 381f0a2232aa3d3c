#pragma once

#include <QObject>
#include <QString>

class QWindow;

// What the program's own window frame needs of the desktop's window manager: a window without
// the system title bar that can be maximized, minimized, made fullscreen and dragged, and that
// reports its state changes. Tests drive a fake; QtWindowShell serves a real QWindow.
class WindowShell : public QObject {
    Q_OBJECT

public:
    enum class Event {
        maximized,
        unmaximized,
        enteredFullscreen,
        leftFullscreen,
        minimized,
        restoredFromMinimized,
        resized,
        moved,
        focused,
        lostFocus,
    };
    Q_ENUM(Event)

    using QObject::QObject;

    // Hides the system title bar, sets the minimum size (640 × 480) and the title, then shows
    // the window and gives it focus.
    virtual void prepareAndShow(const QString& title) = 0;
    virtual bool isMaximized() const = 0;
    virtual void maximize() = 0;
    virtual void unmaximize() = 0;
    virtual void minimize() = 0;
    virtual void close() = 0;
    virtual void setFullscreen(bool fullscreen) = 0;
    virtual void startDragging() = 0;
    // Lets the window manager resize the window from the given edges (a corner is two edges);
    // a frameless window has no borders of the window manager's to grab.
    virtual void startResizing(Qt::Edges edges) = 0;

signals:
    void windowEvent(WindowShell::Event event);
};
