/*
 * Records where an item sits by its name and list positions, not by pointer alone. of() notes the
 * list rows around the item, and find() follows them down from a root, scrolling each list to its
 * row before looking inside that row's delegate.
 */
#include "app/tv/tv_return_point.h"

#include <QMetaObject>

#include "app/tv/tv_view_row.h"

namespace {

// Searches depth first; a hidden item also hides everything below it from the search.
QQuickItem* tvFindNamed(QQuickItem* item, const QString& name, bool focusable)
{
    if (!item || !item->isVisible()) return nullptr;
    if (item->objectName() == name && (!focusable || item->activeFocusOnTab())) return item;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        if (QQuickItem* found = tvFindNamed(child, name, focusable)) return found;
    return nullptr;
}

} // namespace

TvReturnPoint TvReturnPoint::of(QQuickItem* item)
{
    TvReturnPoint point;
    point.item = item;
    point.name = item ? item->objectName() : QString();
    for (TvViewRow row = tvViewRowOf(item); row.view; row = tvViewRowOf(row.delegate->parentItem())) {
        // A row of a list without a key could not be found again.
        if (row.view->objectName().isEmpty() || row.index < 0) return {item, {}, {}};
        // The climb goes from inner to outer list, while find() needs the outermost first.
        point.rows.prepend({row.view->objectName(), row.index});
    }
    return point;
}

bool TvReturnPoint::shown() const
{
    if (!item || !item->window()) return false;
    for (const QQuickItem* around = item; around; around = around->parentItem())
        if (!around->isVisible()) return false;
    return true;
}

QQuickItem* TvReturnPoint::find(QQuickItem* root) const
{
    if (name.isEmpty()) return nullptr;
    QQuickItem* scope = root;
    for (const Row& row : rows) {
        QQuickItem* view = tvFindNamed(scope, row.view, false);
        if (!view || !view->inherits("QQuickItemView")) return nullptr;
        // ListView.Contain / GridView.Contain.
        constexpr int contain = 4;
        QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, row.index), Q_ARG(int, contain));
        // Lays the view out now, so that the delegate of the row exists when itemAtIndex asks for
        // it.
        QMetaObject::invokeMethod(view, "forceLayout");
        QQuickItem* delegate = nullptr;
        QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, delegate), Q_ARG(int, row.index));
        if (!delegate) return nullptr;
        scope = delegate;
    }
    // Here the match must also accept tab focus, unlike the lists on the way.
    return tvFindNamed(scope, name, true);
}
