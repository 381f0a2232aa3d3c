#pragma once

#include <QObject>

class QQuickItem;
class QQuickWindow;

// The mouse wheel and the touchpad over an open dialog scroll the innermost list or scrolling
// body under the pointer that can still move that way, by the platform's lines a notch (a
// touchpad by its pixels). The toolkit's own handling lets the dialog swallow them.
class DialogWheel : public QObject {
    Q_OBJECT
public:
    explicit DialogWheel(QQuickWindow* window);

    // Scrolls as a wheel event at `scenePoint` would; true when something moved.
    static bool scrollAt(QQuickItem* within, QPointF scenePoint, QPoint angleDelta, QPoint pixelDelta);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QQuickWindow* window_;
};
