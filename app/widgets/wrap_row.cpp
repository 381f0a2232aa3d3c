/*
 * Splits item sizes into runs and turns them into positions, which a Qt Quick item applies to its
 * visible children. Changes to properties, children or width only call polish, so several before a
 * frame end in one updatePolish, which measures, places and reports the implicit size.
 */
#include "app/widgets/wrap_row.h"

#include <algorithm>

WrapPlacement layoutWrapRow(const QList<QSizeF>& sizes, qreal width, qreal spacing, qreal runSpacing,
                            bool mirrored)
{
    WrapPlacement placement;
    placement.positions.resize(sizes.size());
    qreal top = 0;
    qreal widest = 0;
    qsizetype start = 0;
    while (start < sizes.size()) {
        // A run takes at least one item, even one wider than the row.
        qsizetype end = start + 1;
        qreal runWidth = sizes[start].width();
        // Spacing counts only between items: three widths of 40 with spacing 10 in a row of 100
        // reach 90 with two, and the third would need 140, so it starts the next run.
        while (end < sizes.size() && runWidth + spacing + sizes[end].width() <= width) {
            runWidth += spacing + sizes[end].width();
            ++end;
        }
        qreal runHeight = 0;
        for (qsizetype i = start; i < end; ++i)
            runHeight = std::max(runHeight, sizes[i].height());

        // The free space goes before the run, so that run of 90 starts at 10; a run wider than the
        // row starts at 0.
        qreal x = std::max<qreal>(0, width - runWidth);
        for (qsizetype i = start; i < end; ++i) {
            const QSizeF size = sizes[i];
            // Mirroring reflects each box within the width: the two items at 10 and 60 go to 50
            // and 0.
            const qreal left = mirrored ? width - x - size.width() : x;
            placement.positions[i] = QPointF(left, top + (runHeight - size.height()) / 2);
            x += size.width() + spacing;
        }
        widest = std::max(widest, runWidth);
        top += runHeight + runSpacing;
        start = end;
    }
    // The loop adds a gap after the last run too, which is taken off here; without items there is
    // none.
    placement.size = QSizeF(widest, sizes.isEmpty() ? 0 : top - runSpacing);
    return placement;
}

WrapRow::WrapRow(QQuickItem* parent) : QQuickItem(parent)
{
    polish();
}

void WrapRow::setSpacing(qreal spacing)
{
    if (qFuzzyCompare(m_spacing, spacing)) return;
    m_spacing = spacing;
    polish();
    emit spacingChanged();
}

void WrapRow::setRunSpacing(qreal runSpacing)
{
    if (qFuzzyCompare(m_runSpacing, runSpacing)) return;
    m_runSpacing = runSpacing;
    polish();
    emit runSpacingChanged();
}

void WrapRow::setMirrored(bool mirrored)
{
    if (m_mirrored == mirrored) return;
    m_mirrored = mirrored;
    polish();
    emit mirroredChanged();
}

void WrapRow::itemChange(ItemChange change, const ItemChangeData& data)
{
    if (change == ItemChildAddedChange) {
        QQuickItem* child = data.item;
        connect(child, &QQuickItem::widthChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::heightChanged, this, &QQuickItem::polish);
        connect(child, &QQuickItem::visibleChanged, this, &QQuickItem::polish);
        polish();
    } else if (change == ItemChildRemovedChange) {
        // A child that moves to another parent must no longer trigger layouts here.
        disconnect(data.item, nullptr, this, nullptr);
        polish();
    }
    QQuickItem::itemChange(change, data);
}

void WrapRow::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // Height plays no part in the placement, and updatePolish may change it through the implicit
    // size.
    if (newGeometry.width() != oldGeometry.width()) polish();
}

void WrapRow::updatePolish()
{
    QList<QQuickItem*> shown;
    QList<QSizeF> sizes;
    qreal singleRun = 0;
    for (QQuickItem* child : childItems()) {
        // A hidden child takes neither width nor a gap; its visibleChanged brings the next layout.
        if (!child->isVisible()) continue;
        shown.append(child);
        sizes.append(child->size());
        singleRun += (shown.size() > 1 ? m_spacing : 0) + child->width();
    }
    // Without a width of its own the row is laid out as one run.
    const qreal available = width() > 0 ? width() : singleRun;
    const WrapPlacement placement = layoutWrapRow(sizes, available, m_spacing, m_runSpacing, m_mirrored);
    for (qsizetype i = 0; i < shown.size(); ++i)
        shown[i]->setPosition(placement.positions[i]);
    // The implicit width stays that of a single run even when wrapped, so a parent can tell how
    // much room would avoid wrapping.
    setImplicitSize(singleRun, placement.size.height());
}
