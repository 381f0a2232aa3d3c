#include "app/tv/tv_focus.h"

#include <QKeyEvent>
#include <QQuickItem>

#include "app/tv/television_scope.h"

namespace {

// Swallows Down presses on the element it is installed on.
class TvEndStopFilter : public QObject {
public:
    static constexpr QLatin1StringView name{"tv-end-stop"};
    explicit TvEndStopFilter(QObject* parent) : QObject(parent) { setObjectName(name); }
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
    // By name: the filter has no meta-object of its own to look it up by type.
    if (!item->findChild<QObject*>(TvEndStopFilter::name, Qt::FindDirectChildrenOnly))
        item->installEventFilter(new TvEndStopFilter(item));
    return item;
}

QQuickItem* TvFocus::skipFocus(QQuickItem* item) const
{
    if (!item || !TelevisionScope::of()) return item;
    item->setActiveFocusOnTab(false);
    return item;
}
