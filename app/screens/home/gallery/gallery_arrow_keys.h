#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQuickItem;

// The arrows of a keyboard on the gallery's tiles: the focus goes to the nearest element the
// arrow points at (the next tile of a shelf, the shelf above or below, the header) instead of
// the arrow scrolling the page and leaving the focus behind.
class GalleryArrowKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // Moves the focus from `from` for the arrow `key` among the focusable elements of its
    // window; false for another key or when nothing lies that way.
    Q_INVOKABLE bool move(QQuickItem* from, int key) const;
};
