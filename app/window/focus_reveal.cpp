#include "app/window/focus_reveal.h"

#include <QQuickItem>
#include <QRectF>
#include <QVariant>

#include <algorithm>

namespace {

double revealNumber(const QQuickItem* item, const char* name)
{
    return item->property(name).toDouble();
}

// The content position that shows [low, high] (viewport coordinates) in a viewport of `size`,
// from `position`, within [least, most].
double revealPosition(double position, double low, double high, double size, double margin, double least,
                      double most)
{
    double target = position;
    const double pad = std::min(margin, std::max(0.0, (size - (high - low)) / 2));
    if (high - low > size || low < pad)
        target = position + low - pad;
    else if (high > size - pad)
        target = position + high - (size - pad);
    return std::clamp(target, least, std::max(least, most));
}

bool revealScrolls(const QQuickItem* flickable)
{
    if (!flickable->property("interactive").toBool()) return false;
    // ListView.StrictlyEnforceRange: the view places its current item itself.
    const QVariant range = flickable->property("highlightRangeMode");
    return !range.isValid() || range.toInt() != 2;
}

// Scrolls `flickable` along one axis so that the stretch from `start` to `end` shows
// with `margin` around it, within the content's bounds; true when it moved.
bool revealAlong(QQuickItem* flickable, bool vertical, double start, double end, double size, double margin)
{
    const double content = revealNumber(flickable, vertical ? "contentHeight" : "contentWidth");
    if (content <= size || size <= 0) return false;
    const char* position = vertical ? "contentY" : "contentX";
    const double origin = revealNumber(flickable, vertical ? "originY" : "originX");
    const double at = revealNumber(flickable, position);
    const double least = origin - revealNumber(flickable, vertical ? "topMargin" : "leftMargin");
    const double most = origin + content + revealNumber(flickable, vertical ? "bottomMargin" : "rightMargin") - size;
    const double to = revealPosition(at, start, end, size, margin, least, most);
    if (to == at) return false;
    flickable->setProperty(position, to);
    return true;
}

} // namespace

bool revealInScrollers(QQuickItem* item, double margin)
{
    if (!item || !item->isVisible()) return false;
    bool moved = false;
    for (QQuickItem* ancestor = item->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        if (!ancestor->inherits("QQuickFlickable") || !revealScrolls(ancestor)) continue;
        const QRectF shown = item->mapRectToItem(ancestor, QRectF(0, 0, item->width(), item->height()));
        moved |= revealAlong(ancestor, true, shown.top(), shown.bottom(), ancestor->height(), margin);
        moved |= revealAlong(ancestor, false, shown.left(), shown.right(), ancestor->width(), margin);
    }
    return moved;
}
