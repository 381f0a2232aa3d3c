/*
 * Paints the two miniatures as Qt Quick items from geometry computed for the current loop value.
 * Setting t or the radius stores it, signals it and asks for a repaint. The base class's paint
 * then calls the subclass's paintFrame, either directly on the item's painter or, for round
 * corners, on an image that becomes a brush. Each paintFrame fetches a fresh frame of geometry and
 * draws from back to front, so later shapes cover earlier ones.
 */
#include "app/widgets/home_view_preview_painter.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QQuickWindow>
#include <QtMath>

#include <algorithm>

#include "app/widgets/home_view_preview_geometry.h"

namespace {

const QColor homePreviewBackground(0x0D, 0x0F, 0x2B);
const QColor homePreviewSurface(0x16, 0x1A, 0x42);
const QColor homePreviewHighlight(0x1F, 0x24, 0x57);
const QColor homePreviewMuted(0x9E, 0xA2, 0xD0);
const QColor homePreviewLight(0xED, 0xEE, 0xFF);
const QColor homePreviewAccent(0xFF, 0x5F, 0xC8);
const QColor homePreviewBrand(0x7C, 0x6C, 0xFF);

// Works on its own copy, so the shared colour constants keep their alpha. The opacity replaces the
// old alpha instead of multiplying it.
QColor homePreviewFaded(QColor colour, double opacity)
{
    colour.setAlphaF(float(opacity));
    return colour;
}

// Text bars and pills have fully round ends; boxes a small radius.
void homePreviewBar(QPainter& p, const QRectF& rect, const QColor& colour)
{
    const double radius = rect.height() / 2;
    // Both helpers set pen and brush themselves, so an outline or gradient drawn before does not
    // leak into the shape.
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(rect, radius, radius);
}

void homePreviewBox(QPainter& p, const QRectF& rect, const QColor& colour, double radius)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawRoundedRect(rect, radius, radius);
}

} // namespace

HomeViewPreviewPainter::HomeViewPreviewPainter(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    // Holds for the initial radius of 0, where paintFrame fills the whole area; setRadius keeps it
    // in step afterwards.
    setOpaquePainting(true);
}

void HomeViewPreviewPainter::setRadius(qreal radius)
{
    if (qFuzzyCompare(radius_, radius)) return;
    radius_ = radius;
    // Round corners leave pixels of the item unpainted, so it may not claim to be opaque then.
    setOpaquePainting(radius_ <= 0);
    emit radiusChanged();
    update();
}

void HomeViewPreviewPainter::paint(QPainter* painter)
{
    const double W = width();
    const double H = height();
    // Without a size there is nothing to draw, and a width of 0 would give the shelf's fmod a
    // divisor of 0.
    if (W <= 0 || H <= 0) return;
    if (radius_ <= 0) {
        paintFrame(*painter, W, H);
        return;
    }
    // A clip path has hard edges; the frame drawn as the brush of a rounded shape has smooth ones.
    const qreal scale = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Sized in device pixels so the frame stays sharp, and rounded up to cover a fraction: 100.5
    // units at scale 1.5 need 151 pixels. A new QImage has undefined contents, so paintFrame has
    // to fill its area itself.
    QImage frame(QSize(qCeil(W * scale), qCeil(H * scale)), QImage::Format_ARGB32_Premultiplied);
    {
        // The block ends this painter before the image is handed to the brush. The scale lets
        // paintFrame go on working in item units.
        QPainter inner(&frame);
        inner.scale(scale, scale);
        paintFrame(inner, W, H);
    }
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    QBrush brush(frame);
    // Undoes the device scale: at 2, an image 200 pixels wide covers 100 units again.
    brush.setTransform(QTransform::fromScale(1 / scale, 1 / scale));
    painter->setBrush(brush);
    painter->drawRoundedRect(QRectF(0, 0, W, H), radius_, radius_);
}

void HomeViewPreviewPainter::setT(qreal t)
{
    // The comparison is relative, so next to 0 only an exact 0 counts as equal, and the first
    // small step of a loop still repaints.
    if (qFuzzyCompare(t_, t)) return;
    t_ = t;
    emit tChanged();
    update();
}

void ClassicPreviewPainter::paintFrame(QPainter& p, double W, double H)
{
    p.fillRect(QRectF(0, 0, W, H), homePreviewBackground);
    p.setRenderHint(QPainter::Antialiasing);
    const ClassicPreviewFrame f = classicPreviewFrame(W, H, t());
    // Corner radius that follows the height, at least 1: H = 50 gives 0.6 and so 1, H = 200 gives
    // 2.4.
    const double small = std::max(1.0, 0.012 * H);

    p.fillRect(f.topBar, homePreviewSurface);
    homePreviewBox(p, f.brand, homePreviewAccent, f.brand.height() / 4);
    homePreviewBar(p, f.title, homePreviewFaded(homePreviewLight, 0.85));
    for (int i = 0; i < f.tabs.size(); ++i)
        homePreviewBar(p, f.tabs.at(i), i == 0 ? homePreviewBrand : homePreviewHighlight);

    // Drawn before the bars, so the highlighted label lies on top of its box.
    homePreviewBox(p, f.categoryBox, homePreviewHighlight, small);
    for (int i = 0; i < f.categoryBars.size(); ++i)
        homePreviewBar(p, f.categoryBars.at(i),
                       i == f.category ? homePreviewAccent : homePreviewFaded(homePreviewMuted, 0.6));

    for (int i = 0; i < f.rows.size(); ++i) {
        const QRectF& row = f.rows.at(i);
        if (i == f.row) {
            homePreviewBox(p, row, homePreviewHighlight, small);
            p.setPen(QPen(homePreviewAccent, 1.6));
            p.setBrush(Qt::NoBrush);
            // The inset is half the 1.6 pen, which keeps the whole stroke inside the row.
            p.drawRoundedRect(row.adjusted(0.8, 0.8, -0.8, -0.8), small, small);
        } else {
            homePreviewBox(p, row, homePreviewSurface, small);
        }
        // Row i takes palette colour i, the same one the geometry uses for the preview, so the
        // preview matches the highlighted row's logo.
        homePreviewBox(p, f.logos.at(i), homePreviewFaded(homePreviewPalette(i), 0.85), small / 2);
        homePreviewBar(p, f.names.at(i), homePreviewFaded(homePreviewLight, 0.85));
        homePreviewBar(p, f.details.at(i), homePreviewFaded(homePreviewMuted, 0.6));
    }

    QLinearGradient glow(f.preview.topLeft(), f.preview.bottomRight());
    glow.setColorAt(0, f.previewStart);
    glow.setColorAt(1, homePreviewBackground);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawRoundedRect(f.preview, small, small);
    p.setBrush(homePreviewFaded(Qt::white, 0.75));
    p.drawPolygon(f.play, 3);
    homePreviewBar(p, f.progressTrack, homePreviewFaded(Qt::white, 0.25));
    // The fill has no width when a second begins, as at t = 0, and is left out then.
    if (f.progressFill.width() > 0) homePreviewBar(p, f.progressFill, homePreviewAccent);

    for (int i = 0; i < f.infoLabels.size(); ++i) {
        homePreviewBar(p, f.infoLabels.at(i), homePreviewFaded(homePreviewBrand, 0.8));
        homePreviewBar(p, f.infoValues.at(i), homePreviewFaded(homePreviewLight, i == 0 ? 0.85 : 0.5));
    }
}

void EnhancedPreviewPainter::paintFrame(QPainter& p, double W, double H)
{
    p.fillRect(QRectF(0, 0, W, H), homePreviewBackground);
    p.setRenderHint(QPainter::Antialiasing);
    const EnhancedPreviewFrame f = enhancedPreviewFrame(W, H, t());
    const double small = std::max(1.0, 0.012 * H);

    p.fillRect(f.rail, homePreviewSurface);
    for (int i = 0; i < f.railIcons.size(); ++i)
        homePreviewBox(p, f.railIcons.at(i),
                       i == 0 ? homePreviewAccent : homePreviewFaded(homePreviewMuted, 0.45),
                       f.railIcons.at(i).width() / 4);

    // Runs from the top right down to the background colour at the bottom left, so the title,
    // subtitle and button at the left stand on the darker side.
    QLinearGradient glow(f.banner.topRight(), f.banner.bottomLeft());
    glow.setColorAt(0, f.bannerStart);
    glow.setColorAt(1, homePreviewBackground);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawRoundedRect(f.banner, 8, 8);
    homePreviewBar(p, f.bannerTitle, homePreviewLight);
    homePreviewBar(p, f.bannerSubtitle, homePreviewFaded(homePreviewMuted, 0.8));
    homePreviewBar(p, f.bannerButton, homePreviewAccent);

    for (const QRectF& title : f.shelfTitles)
        homePreviewBar(p, title, homePreviewFaded(homePreviewLight, 0.85));
    p.save();
    // Keeps the spare card and the sliding ones from painting over the rail; the restore below
    // lifts the clip again.
    p.setClipRect(f.shelfClip);
    for (int s = 0; s < 2; ++s) {
        const QList<QRectF>& cards = s == 0 ? f.upperCards : f.lowerCards;
        for (int j = 0; j < cards.size(); ++j) {
            const QRectF& card = cards.at(j);
            // The lower shelf starts three colours further on, so cards with the same index differ
            // between shelves: card 0 takes colour 0 above and 3 below.
            homePreviewBox(p, card, homePreviewFaded(homePreviewPalette((3 * s + j + 7) % 7), 0.85), small);
            const QRectF caption(card.left() + 0.15 * card.width(), card.top() + 0.72 * card.height(),
                                 0.70 * card.width(), 0.08 * card.height());
            homePreviewBar(p, caption, homePreviewFaded(Qt::white, 0.7));
        }
    }
    p.restore();
    // The ring stands outside the card, so it is not clipped with the shelves.
    p.setPen(QPen(homePreviewAccent, 2.2));
    p.setBrush(Qt::NoBrush);
    // The ring stands 2 units outside the card, so its radius grows by 2 as well and the curves
    // run parallel.
    p.drawRoundedRect(f.focusRing, small + 2, small + 2);
}
