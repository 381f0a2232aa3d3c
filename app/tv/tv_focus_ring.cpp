#include "app/tv/tv_focus_ring.h"

#include <QQuickItem>

std::optional<QRectF> TvFocusRing::around(const QRectF& focused, const QSizeF& root, bool textField)
{
    if (textField || focused.isEmpty() || root.isEmpty()) return std::nullopt;
    if (focused.width() >= 0.95 * root.width() && focused.height() >= 0.95 * root.height())
        return std::nullopt;
    return focused.adjusted(-outset, -outset, outset, outset);
}

std::optional<QRectF> TvFocusRing::forItem(QQuickItem* focused, QQuickItem* root)
{
    if (!focused || !root || focused == root || !focused->isVisible()) return std::nullopt;
    if (focused->window() != root->window()) return std::nullopt;
    // A scope that no arrow stops at (a page, a list whose row just went) is no control to ring.
    if (focused->isFocusScope() && !focused->activeFocusOnTab()) return std::nullopt;
    // The ring follows what the eye sees: the focused item's own zoom included.
    const QRectF box = focused->mapRectToItem(root, QRectF(0, 0, focused->width(), focused->height()));
    return around(box, root->size(), tvIsTextField(focused));
}

bool tvIsTextField(const QQuickItem* item)
{
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit"))
            return !item->property("readOnly").toBool();
    }
    return false;
}
