#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// Focus rules of remote-control mode for lists and rows; outside TV mode both leave the element
// as it is.
class TvFocus : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // In TV mode, the last row of a list swallows the Down key so the focus stays in the list.
    Q_INVOKABLE QQuickItem* endStop(QQuickItem* item, bool isLast) const;
    // In TV mode, the element leaves the focus order.
    Q_INVOKABLE QQuickItem* skipFocus(QQuickItem* item) const;
};
