#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "app/tv/tv_directional_move.h"

// A group of controls for the remote's arrows (a page's header, its rail, its content): an arrow
// that finds nothing further inside the group goes to the group linked on that side, else to
// whatever lies that way; the arrow that enters a group lands on the control last focused in it,
// else on the nearest (with `selectedFirst`, a selected control
// comes before the last focused: a rail enters at the section shown). Set
// `TvFocusGroup.enabled` on the element.
class TvFocusGroup : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("TvFocusGroup is an attached property")
    QML_ATTACHED(TvFocusGroup)
    Q_PROPERTY(bool enabled MEMBER enabled_ NOTIFY changed)
    Q_PROPERTY(QQuickItem* up MEMBER up_ NOTIFY changed)
    Q_PROPERTY(QQuickItem* down MEMBER down_ NOTIFY changed)
    Q_PROPERTY(bool selectedFirst MEMBER selectedFirst_ NOTIFY changed)

public:
    explicit TvFocusGroup(QObject* parent = nullptr);
    static TvFocusGroup* qmlAttachedProperties(QObject* object);

    // The innermost enabled group around `item` (the item included), below `limit`; null when
    // none.
    static QQuickItem* groupAround(const QQuickItem* item, const QQuickItem* limit = nullptr);
    static TvFocusGroup* of(const QQuickItem* item);

    QQuickItem* linked(TvDirection direction) const;
    QQuickItem* lastFocused() const { return last_; }
    bool selectedFirst() const { return selectedFirst_; }
    // Notes the focused control in every group around it.
    static void noteFocus(QQuickItem* focused);

signals:
    void changed();

private:
    bool enabled_ = false;
    bool selectedFirst_ = false;
    QPointer<QQuickItem> up_;
    QPointer<QQuickItem> down_;
    QPointer<QQuickItem> last_;
};
