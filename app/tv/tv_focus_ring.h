#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>

#include <optional>

class QQuickItem;

// The focus ring of remote-control mode: where it goes, and how it looks.
struct TvFocusRing {
    // A pink band with a white line inside it along the element's edge: the line tells the ring
    // from a pink button it surrounds, the band shows on a white or light one.
    static constexpr qreal outset = 5;
    static constexpr qreal borderWidth = 4;
    static constexpr qreal innerWidth = 2;
    static constexpr qreal radius = 14;
    static QColor color() { return QColor(0xFF, 0x5F, 0xC8); }
    static QColor innerColor() { return QColor(0xFF, 0xFF, 0xFF); }

    // The ring around a focused box (in the root's space), or none: no ring around text fields
    // and around an element that fills the screen (at least 95 % of both sides of the root).
    static std::optional<QRectF> around(const QRectF& focused, const QSizeF& root, bool textField);
    // The ring of the window's focused item in `root`'s space; none without a focus, for a
    // focus on the root itself or on a scope that is no stop of the arrows, and for items not
    // laid out.
    static std::optional<QRectF> forItem(QQuickItem* focused, QQuickItem* root);
};

// True when the item is an editable text or lies inside one.
bool tvIsTextField(const QQuickItem* item);
