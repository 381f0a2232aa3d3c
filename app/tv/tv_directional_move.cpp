#include "app/tv/tv_directional_move.h"

#include <QMetaObject>
#include <QQuickItem>

#include <cmath>
#include <limits>

#include "app/tv/tv_view_row.h"

namespace {

// Sideways offsets count more than the distance along the arrow, so that the item straight
// ahead wins over a closer one far off the line.
constexpr qreal tvSidewaysWeight = 2.0;

bool tvLiesBeyond(const QRectF& from, TvDirection direction, const QRectF& to)
{
    switch (direction) {
    case TvDirection::right:
        return (from.right() <= to.left() || from.left() < to.left()) && from.right() < to.right();
    case TvDirection::left:
        return (from.left() >= to.right() || from.right() > to.right()) && from.left() > to.left();
    case TvDirection::down:
        return (from.bottom() <= to.top() || from.top() < to.top()) && from.bottom() < to.bottom();
    case TvDirection::up:
        return (from.top() >= to.bottom() || from.bottom() > to.bottom()) && from.top() > to.top();
    }
    return false;
}

qreal tvAlongGap(const QRectF& from, TvDirection direction, const QRectF& to)
{
    switch (direction) {
    case TvDirection::right:
        return std::max<qreal>(0, to.left() - from.right());
    case TvDirection::left:
        return std::max<qreal>(0, from.left() - to.right());
    case TvDirection::down:
        return std::max<qreal>(0, to.top() - from.bottom());
    case TvDirection::up:
        return std::max<qreal>(0, from.top() - to.bottom());
    }
    return 0;
}

qreal tvSidewaysOffset(const QRectF& from, TvDirection direction, const QRectF& to)
{
    const bool horizontal = direction == TvDirection::left || direction == TvDirection::right;
    return horizontal ? std::abs(to.center().y() - from.center().y())
                      : std::abs(to.center().x() - from.center().x());
}

bool tvTakesArrowFocus(const QQuickItem* item)
{
    return item->activeFocusOnTab() && item->isEnabled() && item->isVisible() && item->width() > 0 &&
           item->height() > 0;
}

void tvCollect(QQuickItem* item, QList<QQuickItem*>& found)
{
    if (!item->isVisible()) return;
    if (tvTakesArrowFocus(item)) found.append(item);
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        tvCollect(child, found);
}

// The item's own box in `space`: its position and size in its parent, without its own scale
// (a focused tile grows a little and would overlap its neighbours).
QRectF tvBoxIn(const QQuickItem* item, const QQuickItem* space)
{
    const QRectF box(item->position(), item->size());
    const QQuickItem* parent = item->parentItem();
    return parent ? parent->mapRectToItem(space, box) : box;
}

} // namespace

std::optional<TvDirection> tvDirectionOfKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return TvDirection::left;
    case Qt::Key_Right:
        return TvDirection::right;
    case Qt::Key_Up:
        return TvDirection::up;
    case Qt::Key_Down:
        return TvDirection::down;
    default:
        return std::nullopt;
    }
}

std::optional<qsizetype> tvNearestInDirection(const QRectF& from, TvDirection direction,
                                              const QList<QRectF>& candidates)
{
    std::optional<qsizetype> best;
    qreal bestCost = std::numeric_limits<qreal>::max();
    for (qsizetype i = 0; i < candidates.size(); ++i) {
        const QRectF& to = candidates[i];
        if (!tvLiesBeyond(from, direction, to)) continue;
        const qreal cost =
            tvAlongGap(from, direction, to) + tvSidewaysWeight * tvSidewaysOffset(from, direction, to);
        if (cost < bestCost) {
            bestCost = cost;
            best = i;
        }
    }
    return best;
}

QList<QQuickItem*> tvFocusCandidates(QQuickItem* domain)
{
    QList<QQuickItem*> found;
    if (domain) tvCollect(domain, found);
    return found;
}

QQuickItem* tvDirectionalTarget(QQuickItem* focused, QQuickItem* domain, TvDirection direction)
{
    if (!focused || !domain) return nullptr;
    const QList<QQuickItem*> all = tvFocusCandidates(domain);
    QList<QQuickItem*> items;
    QList<QRectF> boxes;
    for (QQuickItem* item : all) {
        // Neither the focused item nor what encloses it or lies inside it.
        if (item == focused || item->isAncestorOf(focused) || focused->isAncestorOf(item)) continue;
        items.append(item);
        boxes.append(tvBoxIn(item, domain));
    }
    const std::optional<qsizetype> index = tvNearestInDirection(tvBoxIn(focused, domain), direction, boxes);
    return index ? items[*index] : nullptr;
}

void tvScrollIntoView(QQuickItem* item)
{
    if (!item) return;
    for (QQuickItem* parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (!parent->inherits("QQuickFlickable")) continue;
        const QRectF box = item->mapRectToItem(parent, QRectF(0, 0, item->width(), item->height()));
        bool moved = false;
        const auto shift = [&](const char* property, qreal low, qreal high, qreal extent) {
            qreal delta = 0;
            if (high - low > extent || low < 0)
                delta = low;
            else if (high > extent)
                delta = high - extent;
            if (delta == 0) return;
            parent->setProperty(property, parent->property(property).toReal() + delta);
            moved = true;
        };
        shift("contentX", box.left(), box.right(), parent->width());
        shift("contentY", box.top(), box.bottom(), parent->height());
        if (moved) QMetaObject::invokeMethod(parent, "returnToBounds");
    }
}

void tvFollowFocusInViews(QQuickItem* item)
{
    for (TvViewRow row = tvViewRowOf(item); row.view; row = tvViewRowOf(row.delegate->parentItem()))
        if (row.index >= 0 && row.view->property("currentIndex").toInt() != row.index)
            row.view->setProperty("currentIndex", row.index);
}
