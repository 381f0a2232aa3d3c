#include "app/tv/tv_view_row.h"

#include <QMetaObject>
#include <QQuickItem>

TvViewRow tvViewRowOf(QQuickItem* item)
{
    for (QQuickItem* delegate = item; delegate; delegate = delegate->parentItem()) {
        // A view's delegates are the children of its content item; an item merely inside a view
        // (a header, a section) is not one of its rows.
        QQuickItem* content = delegate->parentItem();
        QQuickItem* view = content ? content->parentItem() : nullptr;
        if (!view || !view->inherits("QQuickItemView") ||
            view->property("contentItem").value<QQuickItem*>() != content)
            continue;
        int index = -1;
        const QPointF centre = delegate->position() + QPointF(delegate->width() / 2, delegate->height() / 2);
        QMetaObject::invokeMethod(view, "indexAt", Q_RETURN_ARG(int, index), Q_ARG(qreal, centre.x()),
                                  Q_ARG(qreal, centre.y()));
        return {view, delegate, index};
    }
    return {};
}
