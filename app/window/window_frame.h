#pragma once

#include <QCoro/QCoroTask>
#include <QObject>
#include <QtQml/qqmlregistration.h>

// The window frame every screen talks to: maximized and fullscreen state, and the caption
// operations. `isCustom` is false when the operating system's frame stays; then no title bar of
// our own is shown and the player uses the video view's own fullscreen.
class WindowFrame : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Window frames are made by the program entry")
    Q_PROPERTY(bool isMaximized READ isMaximized NOTIFY isMaximizedChanged)
    Q_PROPERTY(bool isFullscreen READ isFullscreen NOTIFY isFullscreenChanged)
    Q_PROPERTY(bool isCustom READ isCustom CONSTANT)

public:
    using QObject::QObject;

    bool isMaximized() const { return m_maximized; }
    bool isFullscreen() const { return m_fullscreen; }
    virtual bool isCustom() const = 0;

    // Enters or leaves fullscreen. Calls run one after another in call order; a failing call
    // fails its own caller only.
    virtual QCoro::Task<void> setFullscreen(bool fullscreen) = 0;

    Q_INVOKABLE virtual void startDragging() = 0;
    // The edges as Qt::Edges bits (Qt.LeftEdge | Qt.TopEdge for the top-left corner).
    Q_INVOKABLE virtual void startResizing(int edges) = 0;
    Q_INVOKABLE virtual void close() = 0;
    Q_INVOKABLE virtual void minimize() = 0;
    Q_INVOKABLE virtual void toggleMaximize() = 0;

signals:
    void isMaximizedChanged();
    void isFullscreenChanged();

protected:
    void setMaximized(bool value);
    void setFullscreenState(bool value);

private:
    bool m_maximized = false;
    bool m_fullscreen = false;
};

// The frame when the system's own frame stays: never maximized or fullscreen from our side, and
// every operation completes at once without effect.
class NoWindowFrame final : public WindowFrame {
    Q_OBJECT

public:
    using WindowFrame::WindowFrame;
    bool isCustom() const override { return false; }
    QCoro::Task<void> setFullscreen(bool) override { co_return; }
    void startDragging() override {}
    void startResizing(int) override {}
    void close() override {}
    void minimize() override {}
    void toggleMaximize() override {}
};

// The process-wide frame: a NoWindowFrame until the program entry installs the custom one
// (which it owns for the life of the process).
WindowFrame* windowFrame();
void setWindowFrame(WindowFrame* frame);

// The process-wide frame as QML sees it.
class WindowFrames : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(WindowFrame* current READ current NOTIFY currentChanged)

public:
    static WindowFrames* instance();
    static WindowFrames* create(class QQmlEngine*, class QJSEngine*);
    WindowFrame* current() const { return windowFrame(); }

signals:
    void currentChanged();

private:
    // The engine may make its own instance: every instance hears of a new frame.
    explicit WindowFrames(QObject* parent = nullptr);
    ~WindowFrames() override;
    friend void setWindowFrame(WindowFrame*);
};
