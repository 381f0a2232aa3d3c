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
    // Counts of presses and of layer changes: tooltips bind to them rather than connect to the
    // signals, because a list delegate incubated asynchronously may complete a Connections
    // element before its target is bound, which then connects to its parent and warns.
    Q_PROPERTY(int presses READ presses NOTIFY pressed)
    Q_PROPERTY(int layerChanges READ layerChanges NOTIFY layersChanged)

public:
    static TooltipSwitch* instance();
    static TooltipSwitch* create(class QQmlEngine*, class QJSEngine*);

    bool allowed() const { return m_allowed; }
    void setAllowed(bool allowed);

    // True when an open modal dialog that does not hold `control` lies over it.
    Q_INVOKABLE static bool covered(QQuickItem* control);
    // Told by the window's watcher (ResizeSafeTooltips).
    void notifyPressed()
    {
        ++m_presses;
        emit pressed();
    }
    void notifyLayersChanged()
    {
        ++m_layerChanges;
        emit layersChanged();
    }
    int presses() const { return m_presses; }
    int layerChanges() const { return m_layerChanges; }

signals:
    void allowedChanged();
    // A mouse button went down in a watched window: tooltips shown then hide.
    void pressed();
    // The focus moved, a dialog may have opened over a tooltip's control.
    void layersChanged();

private:
    // Declared, not inherited: an inherited constructor stays public, and QML then makes an
    // instance of its own that the window's watcher never tells anything.
    explicit TooltipSwitch(QObject* parent = nullptr) : QObject(parent) {}
    bool m_allowed = true;
    int m_presses = 0;
    int m_layerChanges = 0;
};
