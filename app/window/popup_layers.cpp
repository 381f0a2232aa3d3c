/*
 * Finds which popup lies on top by walking the window's item tree, without a popup list of its
 * own. It holds no state, so each call reflects the tree as it stands.
 */
#include "app/window/popup_layers.h"

#include <QQuickItem>
#include <QQuickWindow>

QQuickItem* topPopupItem(QQuickWindow* window, bool modalOnly)
{
    if (!window) return nullptr;
    // Popups live in the window's overlay, those opened later above the others.
    QQuickItem* overlay = nullptr;
    for (QQuickItem* base : {window->contentItem(), window->contentItem()->parentItem()}) {
        if (!base) continue;
        for (QQuickItem* child : base->childItems())
            if (child->inherits("QQuickOverlay")) overlay = child;
    }
    if (!overlay) return nullptr;
    QQuickItem* top = nullptr;
    for (QQuickItem* item : overlay->childItems()) {
        // The QObject parent is tested here, because the visual parent of these items is the
        // overlay.
        const QObject* popup = item->parent();
        if (!item->isVisible() || !popup || !popup->inherits("QQuickPopup") || popup->inherits("QQuickToolTip"))
            continue;
        if (modalOnly && !popup->property("modal").toBool()) continue;
        // On equal z the later child wins, matching paint order.
        if (!top || item->z() >= top->z()) top = item;
    }
    return top;
}
