/*
 * Paints the mark from back to front in 64-unit coordinates: a gradient tile, a white pennant,
 * then a badge with a pulse line across it.
 */
#include "app/widgets/vexilo_mark_drawing.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "app/theme/app_palette.h"

void paintVexiloMark(QPainter& painter, qreal side)
{
    if (side <= 0) return;
    // Paired with the restore at the end, so the caller gets back its own transform, pen, brush
    // and render hints.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Drawn on a 64-unit grid.
    painter.scale(side / 64, side / 64);

    QLinearGradient gradient(QPointF(0, 0), QPointF(64, 64));
    gradient.setColorAt(0, QColor::fromRgba(AppPalette::secondary));
    gradient.setColorAt(1, QColor::fromRgba(AppPalette::primary));
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawRoundedRect(QRectF(0, 0, 64, 64), 17, 17);

    // The big glyph: a pennant that doubles as a play sign.
    const QColor white = QColor::fromRgba(AppPalette::white);
    // With a side of 128 one unit is 2 pixels, so the tip at (45, 28.5) lands at (90, 57).
    QPainterPath pennant;
    pennant.moveTo(18, 14);
    pennant.lineTo(45, 28.5);
    pennant.lineTo(18, 43);
    pennant.closeSubpath();
    // The stroke adds 1.5 units around the filled triangle, and its round joins soften the
    // corners.
    painter.setPen(QPen(white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(white);
    painter.drawPath(pennant);

    // The badge: a small screen with a live pulse.
    painter.setPen(QPen(white, 2.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(QColor::fromRgba(AppPalette::background));
    painter.drawRoundedRect(QRectF(QPointF(34, 42), QPointF(58, 58)), 4.5, 4.5);
    QPainterPath pulse;
    pulse.moveTo(38.5, 50);
    pulse.lineTo(42, 50);
    pulse.lineTo(44.5, 46.5);
    pulse.lineTo(47.5, 53.5);
    pulse.lineTo(50, 50);
    pulse.lineTo(53.5, 50);
    painter.setPen(QPen(white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // Only the line is wanted: drawPath would also fill the open path with the badge's brush.
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(pulse);
    painter.restore();
}
