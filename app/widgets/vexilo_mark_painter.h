#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

#include "app/widgets/vexilo_mark_drawing.h"

// The mark as an element, scaled to the item's smaller side; VexiloMark.qml gives it its size
// and its accessible name.
class VexiloMarkPainter : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit VexiloMarkPainter(QQuickItem* parent = nullptr);
    void paint(QPainter* painter) override;
};
