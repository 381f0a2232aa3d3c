/*
 * Keeps one flag that QML reads and writes through a singleton; it only stores and announces the
 * choice and touches no scrollbar itself.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The application's scroll behaviour: standard scrollbars unless `hideScrollbars` is set.
class AppScrollBehavior : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool hideScrollbars READ hideScrollbars WRITE setHideScrollbars NOTIFY hideScrollbarsChanged)

public:
    using QObject::QObject;
    bool hideScrollbars() const { return m_hide; }
    void setHideScrollbars(bool hide)
    {
        // Writing the current value again emits nothing, so bindings are not evaluated for it.
        if (m_hide == hide) return;
        m_hide = hide;
        emit hideScrollbarsChanged();
    }

signals:
    void hideScrollbarsChanged();

private:
    bool m_hide = false;
};
