/*
 * Takes wheel events from the window before normal delivery and, when the pointer is over the top
 * popup, scrolls a body inside it by writing its content position. Bodies are tried from the
 * innermost outwards until one moves. The event is consumed even when none could.
 */
#include "app/window/dialog_wheel.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <functional>

#include "app/window/popup_layers.h"

namespace {

// Pixels per line of a wheel notch, as the toolkit's lists scroll.
constexpr double dialogWheelLine = 20;

double dialogWheelNumber(const QQuickItem* item, const char* name)
{
    return item->property(name).toDouble();
}

// Moves one axis of `body` by `step` (positive: towards the start) within its bounds.
bool dialogWheelMove(QQuickItem* body, double step, bool vertical)
{
    if (step == 0) return false;
    const double size = vertical ? body->height() : body->width();
    const double content = dialogWheelNumber(body, vertical ? "contentHeight" : "contentWidth");
    if (content <= size) return false;
    const double origin = dialogWheelNumber(body, vertical ? "originY" : "originX");
    const double least = origin - dialogWheelNumber(body, vertical ? "topMargin" : "leftMargin");
    // Content of 500 in a height of 200, with origin 0 and margins of 10, scrolls from -10 to 310.
    // The max keeps the upper bound from falling below the lower, which clamp requires.
    const double most =
        std::max(least, origin + content + dialogWheelNumber(body, vertical ? "bottomMargin" : "rightMargin") - size);
    const char* position = vertical ? "contentY" : "contentX";
    const double from = dialogWheelNumber(body, position);
    const double to = std::clamp(from - step, least, most);
    // Already at the bound: false lets the other axis or the next body outwards take the step.
    if (to == from) return false;
    body->setProperty(position, to);
    return true;
}

} // namespace

DialogWheel::DialogWheel(QQuickWindow* window) : QObject(window), window_(window)
{
    window->installEventFilter(this);
}

bool DialogWheel::scrollAt(QQuickItem* within, QPointF scenePoint, QPoint angleDelta, QPoint pixelDelta)
{
    // The scrolling bodies under the point, innermost first.
    QList<QQuickItem*> bodies;
    std::function<void(QQuickItem*)> collect = [&](QQuickItem* item) {
        if (!item->isVisible() || !item->isEnabled()) return;
        const bool inside = item->contains(item->mapFromScene(scenePoint));
        // A clipping item shows nothing outside its box, so its children are skipped; without
        // clipping a child may lie outside its parent and is still searched.
        if (!inside && item->clip()) return;
        if (inside && item->inherits("QQuickFlickable") && item->property("interactive").toBool())
            bodies.prepend(item);
        // The item was prepended before its children are visited, so deeper bodies end up ahead of
        // it.
        for (QQuickItem* child : item->childItems())
            collect(child);
    };
    collect(within);
    const int lines = QGuiApplication::styleHints()->wheelScrollLines();
    // A notch is 120 angle units: at 3 lines, -120 gives -1 × 3 × 20 = -60, which moves contentY
    // forward by 60. Pixel deltas win when present.
    const QPointF step = !pixelDelta.isNull() ? QPointF(pixelDelta)
                                              : QPointF(angleDelta) / 120.0 * lines * dialogWheelLine;
    for (QQuickItem* body : bodies) {
        // The horizontal axis is tried only when the vertical one did not move.
        if (dialogWheelMove(body, step.y(), true) || dialogWheelMove(body, step.x(), false)) return true;
    }
    return false;
}

bool DialogWheel::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_ || event->type() != QEvent::Wheel) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    QQuickItem* dialog = topPopupItem(window_, false);
    if (!dialog || !dialog->contains(dialog->mapFromScene(wheel->position()))) return false;
    scrollAt(dialog, wheel->position(), wheel->angleDelta(), wheel->pixelDelta());
    // Nothing under a dialog scrolls while it is open.
    return true;
}
