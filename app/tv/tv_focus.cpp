#include "app/tv/tv_focus.h"

#include <QKeyEvent>
#include <QQuickItem>

#include "app/tv/television_scope.h"
#include "app/tv/tv_hold_to_favorite.h"

namespace {

// Swallows Down presses on the element it is installed on.
class TvEndStopFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Down)
            return true;
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

QQuickItem* TvFocus::endStop(QQuickItem* item, bool isLast) const
{
    if (!item || !isLast || !TelevisionScope::of()) return item;
    if (!item->findChild<TvEndStopFilter*>(QString(), Qt::FindDirectChildrenOnly))
        item->installEventFilter(new TvEndStopFilter(item));
    return item;
}

QQuickItem* TvFocus::skipFocus(QQuickItem* item) const
{
    if (!item || !TelevisionScope::of()) return item;
    item->setActiveFocusOnTab(false);
    return item;
}

void TvFocus::swallowHeldOk() const
{
    TvHoldToFavorite::swallowUntilUp();
}
