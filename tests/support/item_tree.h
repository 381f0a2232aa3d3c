#pragma once

#include <QList>
#include <QQuickItem>
#include <QString>

// Items by element key through the item tree: delegates, Repeater items and a page's items hang
// there only, so findChild on the object tree misses them.

// Every item named `name` at or below `root`, depth first.
inline void collectItemsNamed(QQuickItem* root, const QString& name, QList<QQuickItem*>& out)
{
    if (!root) return;
    if (root->objectName() == name) out.append(root);
    for (QQuickItem* child : root->childItems())
        collectItemsNamed(child, name, out);
}

inline QList<QQuickItem*> itemsNamed(QQuickItem* root, const QString& name)
{
    QList<QQuickItem*> found;
    collectItemsNamed(root, name, found);
    return found;
}

// The first item named `name` at or below `root`, depth first; null when there is none.
inline QQuickItem* itemNamed(QQuickItem* root, const QString& name)
{
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = itemNamed(child, name)) return found;
    return nullptr;
}

// The first visible item named `name` below `root`, else the first hidden one.
inline QQuickItem* visibleItemNamed(QQuickItem* root, const QString& name)
{
    const QList<QQuickItem*> found = itemsNamed(root, name);
    for (QQuickItem* one : found)
        if (one->isVisible()) return one;
    return found.isEmpty() ? nullptr : found.first();
}
