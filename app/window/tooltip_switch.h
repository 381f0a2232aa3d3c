#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The one process-wide switch the program's own tooltips read: off while the window is being
// resized, so no tooltip jumps around or sticks to a stale position.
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

signals:
    void allowedChanged();

private:
    using QObject::QObject;
    bool m_allowed = true;
};
