/*
 * Draws one of four caption symbols as strokes on a 10 × 10 grid stretched to the item. The
 * setters repaint only on a real change, and QML picks the symbol by name.
 */
#include "app/window/caption_glyph.h"

#include <QPainter>
#include <QPainterPath>

CaptionGlyph::CaptionGlyph(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setImplicitSize(10, 10);
    setAntialiasing(true);
}

void CaptionGlyph::setGlyph(Glyph glyph)
{
    if (m_glyph == glyph) return;
    m_glyph = glyph;
    emit glyphChanged();
    update();
}

namespace {
// The order must match the Glyph enum, since names are looked up by its value and found indices
// are cast back.
constexpr const char* glyphNames[] = {"minimize", "maximize", "restore", "close"};
}

QString CaptionGlyph::glyphName() const
{
    return QString::fromLatin1(glyphNames[int(m_glyph)]);
}

void CaptionGlyph::setGlyphName(const QString& name)
{
    for (int i = 0; i < 4; ++i) {
        // An unknown name matches nothing and leaves the glyph as it was.
        if (name == QLatin1String(glyphNames[i])) setGlyph(Glyph(i));
    }
}

void CaptionGlyph::setColor(const QColor& color)
{
    if (m_color == color) return;
    m_color = color;
    emit colorChanged();
    update();
}

void CaptionGlyph::paint(QPainter* painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->scale(width() / 10.0, height() / 10.0);
    QPen pen(m_color, 1.0);
    // The stroke scales with the item: at 20 × 20 it is 2 pixels wide.
    pen.setCosmetic(false);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    switch (m_glyph) {
    case Glyph::minimize:
        painter->drawLine(QPointF(0, 5), QPointF(10, 5));
        break;
    case Glyph::maximize:
        // A stroke of 1 centred on 0.5 covers 0 to 1, so the outline stays inside the area.
        painter->drawRect(QRectF(QPointF(0.5, 0.5), QPointF(9.5, 9.5)));
        break;
    case Glyph::restore: {
        painter->drawRect(QRectF(QPointF(0.5, 2.5), QPointF(7.5, 9.5)));
        // Only the part of the rear square that the front one leaves visible, from the front's top
        // edge round to its right edge.
        QPainterPath back;
        back.moveTo(2.5, 2.5);
        back.lineTo(2.5, 0.5);
        back.lineTo(9.5, 0.5);
        back.lineTo(9.5, 7.5);
        back.lineTo(7.5, 7.5);
        painter->drawPath(back);
        break;
    }
    case Glyph::close:
        painter->drawLine(QPointF(0, 0), QPointF(10, 10));
        painter->drawLine(QPointF(10, 0), QPointF(0, 10));
        break;
    }
}
