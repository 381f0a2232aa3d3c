/*
 * Turns an arrow key into a focus move by searching the window's whole item tree for a target in
 * that direction.
 */
#include "app/screens/home/gallery/gallery_arrow_keys.h"

#include <QQuickItem>
#include <QQuickWindow>

#include "app/tv/tv_directional_move.h"

bool GalleryArrowKeys::move(QQuickItem* from, int key) const
{
    const std::optional<TvDirection> direction = tvDirectionOfKey(key);
    // The order matters: from must be known non-null before its window is read.
    if (!from || !direction || !from->window()) return false;
    QQuickItem* target = tvDirectionalTarget(from, from->window()->contentItem(), *direction);
    if (!target) return false;
    // Moved by the keyboard: the target shows its focus ring.
    target->forceActiveFocus(Qt::TabFocusReason);
    tvScrollIntoView(target);
    return true;
}
