/*
 * Centres the largest square that fits the item and paints the mark there: 100 × 60 gives a side
 * of 60, shifted right by 20.
 */
#include "app/widgets/vexilo_mark_painter.h"

#include <QPainter>

#include "app/widgets/vexilo_mark_drawing.h"

VexiloMarkPainter::VexiloMarkPainter(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
}

void VexiloMarkPainter::paint(QPainter* painter)
{
    const qreal side = std::min(width(), height());
    painter->translate((width() - side) / 2, (height() - side) / 2);
    paintVexiloMark(*painter, side);
}
