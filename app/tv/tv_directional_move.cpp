#include "app/tv/tv_directional_move.h"

#include <QLineF>
#include <QMetaObject>
#include <QQuickItem>

#include <cmath>
#include <limits>

#include "app/tv/tv_focus_group.h"
#include "app/tv/tv_view_row.h"

namespace {

// Sideways offsets count more than the distance along the arrow, so that the item straight
// ahead wins over a closer one far off the line.
constexpr qreal tvSidewaysWeight = 2.0;
// Among elements straight ahead the offset only breaks ties.
constexpr qreal tvBeamWeight = 0.1;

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

// Whether the two boxes share some of their extent across the arrow: `to` lies straight ahead.
bool tvInBeam(const QRectF& from, TvDirection direction, const QRectF& to)
{
    const bool horizontal = direction == TvDirection::left || direction == TvDirection::right;
    return horizontal ? to.top() < from.bottom() && from.top() < to.bottom()
                      : to.left() < from.right() && from.left() < to.right();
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
        // Straight ahead, a wide element counts as on the line however far its centre lies (a
        // dialog's full-width option below its close button).
        const qreal sideways = tvSidewaysOffset(from, direction, to);
        const qreal cost = tvAlongGap(from, direction, to) +
                           (tvInBeam(from, direction, to) ? tvBeamWeight : tvSidewaysWeight) * sideways;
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

namespace {

// Whether a clipping element around `item` that does not hold `focused` cuts it away whole (a
// card scrolled out of another shelf): no one sees it, and an arrow from elsewhere would jump to
// it and scroll its list. What the focused control's own list clips stays: its list scrolls on.
bool tvClippedAway(const QQuickItem* item, const QQuickItem* focused, const QQuickItem* domain)
{
    for (const QQuickItem* around = item->parentItem(); around && around != domain; around = around->parentItem()) {
        if (!around->clip() || around->isAncestorOf(focused)) continue;
        const QRectF box = item->mapRectToItem(around, QRectF(0, 0, item->width(), item->height()));
        if (!box.intersects(QRectF(0, 0, around->width(), around->height()))) return true;
    }
    return false;
}

struct TvPlaces {
    QList<QQuickItem*> items;
    QList<QRectF> boxes;
    // Controls clipped away: no arrow's nearest, but a group still enters at one it last had.
    QList<QQuickItem*> hidden;

    TvPlaces inside(const QQuickItem* group) const
    {
        TvPlaces found;
        for (qsizetype i = 0; i < items.size(); ++i)
            if (group->isAncestorOf(items[i])) {
                found.items.append(items[i]);
                found.boxes.append(boxes[i]);
            }
        for (QQuickItem* item : hidden)
            if (group->isAncestorOf(item)) found.hidden.append(item);
        return found;
    }
    QQuickItem* nearest(const QRectF& from, TvDirection direction) const
    {
        const std::optional<qsizetype> index = tvNearestInDirection(from, direction, boxes);
        return index ? items[*index] : nullptr;
    }
};

bool tvLiesInSelected(const QQuickItem* item, const QQuickItem* group)
{
    for (; item && item != group; item = item->parentItem())
        if (item->property("selected").toBool()) return true;
    return false;
}

// Where an arrow from `from` enters `group`: the control last focused in it (after a selected
// one when the group asks so), else the nearest that way, else the nearest at all.
QQuickItem* tvGroupEntry(const QQuickItem* group, const TvPlaces& places, const QRectF& from, TvDirection direction)
{
    const TvPlaces inside = places.inside(group);
    const TvFocusGroup* rules = TvFocusGroup::of(group);
    if (rules->selectedFirst())
        for (QQuickItem* item : inside.items + inside.hidden)
            if (tvLiesInSelected(item, group)) return item;
    if (QQuickItem* last = rules->lastFocused();
        last && (inside.items.contains(last) || inside.hidden.contains(last)))
        return last;
    if (inside.items.isEmpty()) return nullptr;
    if (QQuickItem* ahead = inside.nearest(from, direction)) return ahead;
    qsizetype best = 0;
    for (qsizetype i = 1; i < inside.boxes.size(); ++i) {
        const auto distance = [&from](const QRectF& box) { return QLineF(from.center(), box.center()).length(); };
        if (distance(inside.boxes[i]) < distance(inside.boxes[best])) best = i;
    }
    return inside.items[best];
}

} // namespace

QQuickItem* tvDirectionalTarget(QQuickItem* focused, QQuickItem* domain, TvDirection direction)
{
    if (!focused || !domain) return nullptr;
    const QList<QQuickItem*> all = tvFocusCandidates(domain);
    TvPlaces places;
    for (QQuickItem* item : all) {
        // Neither the focused item nor what encloses it or lies inside it.
        if (item == focused || item->isAncestorOf(focused) || focused->isAncestorOf(item)) continue;
        if (tvClippedAway(item, focused, domain)) {
            places.hidden.append(item);
            continue;
        }
        places.items.append(item);
        places.boxes.append(tvBoxIn(item, domain));
    }
    const QRectF from = tvBoxIn(focused, domain);
    // Inside the focused control's group first; at its edge, the group linked that way.
    if (const QQuickItem* group = TvFocusGroup::groupAround(focused, domain)) {
        if (QQuickItem* target = places.inside(group).nearest(from, direction)) return target;
        // A linked group with nothing to focus passes the arrow on to its own link.
        const QQuickItem* linked = TvFocusGroup::of(group)->linked(direction);
        for (int hops = 0; linked && TvFocusGroup::of(linked) && hops < 4; ++hops) {
            if (linked->isVisible())
                if (QQuickItem* target = tvGroupEntry(linked, places, from, direction)) return target;
            linked = TvFocusGroup::of(linked)->linked(direction);
        }
    }
    QQuickItem* target = places.nearest(from, direction);
    if (!target) return nullptr;
    // Into another group by its entry.
    const QQuickItem* group = TvFocusGroup::groupAround(target, domain);
    if (group && !group->isAncestorOf(focused))
        if (QQuickItem* entry = tvGroupEntry(group, places, from, direction)) return entry;
    return target;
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
