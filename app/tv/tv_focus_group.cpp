/*
 * Finds the enabled groups around an item by climbing its visual parents, and records focus in
 * them. Both walks rely on of() to decide what counts as a group, so a disabled one is passed over
 * and keeps its old last_.
 */
#include "app/tv/tv_focus_group.h"

#include <QtQml/qqml.h>

TvFocusGroup::TvFocusGroup(QObject* parent) : QObject(parent) {}

TvFocusGroup* TvFocusGroup::qmlAttachedProperties(QObject* object)
{
    return new TvFocusGroup(object);
}

TvFocusGroup* TvFocusGroup::of(const QQuickItem* item)
{
    // Passing false keeps the lookup from creating an attached object on items that have none.
    auto* group = item ? qobject_cast<TvFocusGroup*>(qmlAttachedPropertiesObject<TvFocusGroup>(item, false)) : nullptr;
    return group && group->enabled_ ? group : nullptr;
}

QQuickItem* TvFocusGroup::groupAround(const QQuickItem* item, const QQuickItem* limit)
{
    for (; item && item != limit; item = item->parentItem())
        if (of(item)) return const_cast<QQuickItem*>(item);
    return nullptr;
}

QQuickItem* TvFocusGroup::linked(TvDirection direction) const
{
    switch (direction) {
    case TvDirection::up:
        return up_;
    case TvDirection::down:
        return down_;
    default:
        return nullptr;
    }
}

void TvFocusGroup::noteFocus(QQuickItem* focused)
{
    if (!focused || !focused->activeFocusOnTab()) return;
    for (const QQuickItem* item = focused; item; item = item->parentItem())
        if (TvFocusGroup* group = of(item)) group->last_ = focused;
}
