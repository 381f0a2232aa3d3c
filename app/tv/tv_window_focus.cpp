/*
 * Arms itself once its component is complete and it stands in a window in TV mode, then puts the
 * focus on a first element. Completion and every scene or parent change lead to start(); from
 * there placeFocus() runs from a zero timer and on each opened signal of an enclosing popup.
 * initialTarget() chooses the element and changes nothing.
 */
#include "app/tv/tv_window_focus.h"

#include <QQuickWindow>
#include <QTimer>

#include "app/tv/television_scope.h"
#include "app/tv/tv_directional_move.h"
#include "app/tv/tv_initial_focus.h"

namespace {

// True when the item or an element around it (up to `wrapper`) is the selected one of a list.
bool tvLiesInSelectedTile(const QQuickItem* item, const QQuickItem* wrapper)
{
    for (; item && item != wrapper; item = item->parentItem())
        if (item->property("selected").toBool()) return true;
    return false;
}

QObject* tvEnclosingPopup(const QQuickItem* item)
{
    // The walk up the visual parents ends at the popup's internal item; the popup object, which
    // has the opened property and signal, is that item's QObject parent.
    for (; item; item = item->parentItem())
        if (item->inherits("QQuickPopupItem")) return item->parent();
    return nullptr;
}

} // namespace

TvWindowFocus::TvWindowFocus(QQuickItem* parent) : QQuickItem(parent) {}

void TvWindowFocus::componentComplete()
{
    QQuickItem::componentComplete();
    start();
}

void TvWindowFocus::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemParentHasChanged) start();
}

void TvWindowFocus::start()
{
    // started_ stays false when a condition is missing, so a later scene or parent change tries
    // again; once set, it keeps the signal from being connected twice.
    if (started_ || !isComponentComplete() || !window() || !TelevisionScope::of()) return;
    started_ = true;
    // After the first frame, and again once an opening popup has finished its transition.
    QTimer::singleShot(0, this, &TvWindowFocus::placeFocus);
    popup_ = tvEnclosingPopup(this);
    if (popup_) connect(popup_, SIGNAL(opened()), this, SLOT(placeFocus()));
}

QQuickItem* TvWindowFocus::initialTarget() const
{
    QList<QQuickItem*> candidates = tvFocusCandidates(const_cast<TvWindowFocus*>(this));
    candidates.removeIf([this](const QQuickItem* item) { return item == this; });
    QList<QQuickItem*> preferred = candidates;
    preferred.removeIf([](const QQuickItem* item) { return !tvInitialFocusCovers(item); });
    if (preferred.isEmpty()) preferred = candidates;
    for (QQuickItem* item : std::as_const(preferred))
        if (tvLiesInSelectedTile(item, this)) return item;
    return preferred.isEmpty() ? nullptr : preferred.first();
}

bool TvWindowFocus::placeFocus()
{
    if (!TelevisionScope::of() || !window() || !isVisible()) return false;
    // The zero timer can fire while the popup is still in its transition; the opened signal then
    // makes the call that counts.
    if (popup_ && !popup_->property("opened").toBool()) return false;
    const QQuickItem* focused = window()->activeFocusItem();
    if (focused && (focused == this || isAncestorOf(focused))) return false;
    QQuickItem* target = initialTarget();
    if (!target) return false;
    target->forceActiveFocus(Qt::TabFocusReason);
    return true;
}
