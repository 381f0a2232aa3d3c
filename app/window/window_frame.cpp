/*
 * Keeps the process-wide window frame and tells QML when it is replaced. windowFrame() falls back
 * to a shared inert frame, so callers never get null. Each WindowFrames object registers itself
 * for its lifetime, and setWindowFrame signals all of them.
 */
#include "app/window/window_frame.h"

#include <QQmlEngine>

namespace {
NoWindowFrame& noFrame()
{
    static NoWindowFrame frame;
    return frame;
}
WindowFrame* currentFrame = nullptr;
QList<WindowFrames*>& framesInstances()
{
    static QList<WindowFrames*> all;
    return all;
}
}

WindowFrames::WindowFrames(QObject* parent) : QObject(parent)
{
    framesInstances().append(this);
}

WindowFrames::~WindowFrames()
{
    framesInstances().removeAll(this);
}

void WindowFrame::setMaximized(bool value)
{
    if (m_maximized == value) return;
    m_maximized = value;
    emit isMaximizedChanged();
}

void WindowFrame::setFullscreenState(bool value)
{
    if (m_fullscreen == value) return;
    m_fullscreen = value;
    emit isFullscreenChanged();
}

WindowFrame* windowFrame()
{
    return currentFrame ? currentFrame : &noFrame();
}

void setWindowFrame(WindowFrame* frame)
{
    // Assigned before the signals go out, because handlers read the frame back through
    // windowFrame(). Passing null returns to the inert frame.
    currentFrame = frame;
    for (WindowFrames* frames : framesInstances()) emit frames->currentChanged();
}

WindowFrames* WindowFrames::instance()
{
    static WindowFrames* frames = new WindowFrames;
    return frames;
}

WindowFrames* WindowFrames::create(QQmlEngine*, QJSEngine*)
{
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}
