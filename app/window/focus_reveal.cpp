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

} // namespace

bool revealInScrollers(QQuickItem* item, double margin)
{
    if (!item || !item->isVisible()) return false;
    bool moved = false;
    for (QQuickItem* ancestor = item->parentItem(); ancestor; ancestor = ancestor->parentItem()) {
        if (!ancestor->inherits("QQuickFlickable") || !revealScrolls(ancestor)) continue;
        const QRectF shown = item->mapRectToItem(ancestor, QRectF(0, 0, item->width(), item->height()));
        const double width = ancestor->width();
        const double height = ancestor->height();
        const double contentWidth = revealNumber(ancestor, "contentWidth");
        const double contentHeight = revealNumber(ancestor, "contentHeight");
        if (contentHeight > height && height > 0) {
            const double y = revealNumber(ancestor, "contentY");
            const double least = revealNumber(ancestor, "originY") - revealNumber(ancestor, "topMargin");
            const double most = revealNumber(ancestor, "originY") + contentHeight +
                                revealNumber(ancestor, "bottomMargin") - height;
            const double to = revealPosition(y, shown.top(), shown.bottom(), height, margin, least, most);
            if (to != y) {
                ancestor->setProperty("contentY", to);
                moved = true;
            }
        }
        if (contentWidth > width && width > 0) {
            const double x = revealNumber(ancestor, "contentX");
            const double least = revealNumber(ancestor, "originX") - revealNumber(ancestor, "leftMargin");
            const double most = revealNumber(ancestor, "originX") + contentWidth +
                                revealNumber(ancestor, "rightMargin") - width;
            const double to = revealPosition(x, shown.left(), shown.right(), width, margin, least, most);
            if (to != x) {
                ancestor->setProperty("contentX", to);
                moved = true;
            }
        }
    }
    return moved;
}
