#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

class QPainter;

// Paints the product's mark into a square of `side` pixels.
void paintVexiloMark(QPainter& painter, qreal side);

// The mark as an element, scaled to the item's smaller side; VexiloMark.qml gives it its size
// and its accessible name.
class VexiloMarkPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit VexiloMarkPainter(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
};
