#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// The one process-wide switch the program's own tooltips read: off while the window is being
// resized, so no tooltip jumps around or sticks to a stale position. It also tells tooltips
// when to hide although their control is still hovered: a press, or a dialog over the control.
class TooltipSwitch : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool allowed READ allowed NOTIFY allowedChanged)

public:
    static TooltipSwitch* instance();
    static TooltipSwitch* create(class QQmlEngine*, class QJSEngine*);

    bool allowed() const { return m_allowed; }
    void setAllowed(bool allowed);

    // True when an open modal dialog that does not hold `control` lies over it.
    Q_INVOKABLE static bool covered(QQuickItem* control);
    // Told by the window's watcher (ResizeSafeTooltips).
    void notifyPressed() { emit pressed(); }
    void notifyLayersChanged() { emit layersChanged(); }

signals:
    void allowedChanged();
    // A mouse button went down in a watched window: tooltips shown then hide.
    void pressed();
    // The focus moved, a dialog may have opened over a tooltip's control.
    void layersChanged();

private:
    using QObject::QObject;
    bool m_allowed = true;
};
