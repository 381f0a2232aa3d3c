#include "app/tv/tv_initial_focus.h"

#include <QMetaObject>
#include <QQuickItem>

namespace {

bool tvIsInitialFocusRegion(const QQuickItem* item)
{
    // The region is a QML type of the module; its meta-object is named after the file.
    for (const QMetaObject* meta = item->metaObject(); meta; meta = meta->superClass())
        if (QByteArrayView(meta->className()).startsWith("TvInitialFocus_QMLTYPE")) return true;
    return false;
}

} // namespace

bool tvInitialFocusCovers(const QQuickItem* item)
{
    for (; item; item = item->parentItem())
        if (tvIsInitialFocusRegion(item)) return true;
    return false;
}
