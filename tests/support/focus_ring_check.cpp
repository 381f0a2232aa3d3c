#include "tests/support/focus_ring_check.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QQuickItem>
#include <QQuickWindow>

#include "app/tv/tv_directional_move.h"
#include "app/tv/tv_focus_ring.h"

namespace {

QQuickItem* ringCheckFindRing(QQuickItem* item)
{
    if (!item) return nullptr;
    if (item->objectName() == QLatin1String("tv-focus-ring")) return item;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        if (QQuickItem* found = ringCheckFindRing(child)) return found;
    return nullptr;
}

QRectF ringCheckSceneBox(const QQuickItem* item)
{
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
}

// Lets the window make one frame: the ring takes its place as a frame is made, and a person
// sees frames, never the moment between a press and the next one.
void ringCheckAwaitFrame(QQuickWindow* window)
{
    QEventLoop loop;
    const QMetaObject::Connection swapped = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, &QEventLoop::quit);
    QTimer::singleShot(1000, &loop, &QEventLoop::quit);
    window->update();
    loop.exec();
    QObject::disconnect(swapped);
}

} // namespace

QString focusRingProblem(QQuickWindow* window)
{
    if (!window) return QStringLiteral("no window");
    ringCheckAwaitFrame(window);
    QQuickItem* focused = window->activeFocusItem();
    if (!focused || !focused->activeFocusOnTab()) return QStringLiteral("no control has the focus: ") + describeItem(focused);
    QQuickItem* ring = ringCheckFindRing(window->contentItem());
    if (!ring) return QStringLiteral("no ring item");
    if (!ring->isVisible() || ring->opacity() <= 0)
        return QStringLiteral("ring hidden on ") + describeItem(focused);
    const QRectF box = ringCheckSceneBox(focused);
    const QRectF ringBox = ringCheckSceneBox(ring);
    const QRectF screen(QPointF(0, 0), window->size());
    // The ring stands a few pixels outside its element: at the window's edge that much may go.
    if (!screen.adjusted(-8, -8, 8, 8).contains(ringBox))
        return QStringLiteral("ring off screen (%1,%2 %3x%4) on ")
                   .arg(ringBox.x())
                   .arg(ringBox.y())
                   .arg(ringBox.width())
                   .arg(ringBox.height()) +
               describeItem(focused);
    if (!ringBox.adjusted(-1, -1, 1, 1).contains(box)) return QStringLiteral("ring not around ") + describeItem(focused);
    QRectF shown = box & screen;
    for (const QQuickItem* parent = focused->parentItem(); parent; parent = parent->parentItem())
        if (parent->clip()) shown &= ringCheckSceneBox(parent);
    if (shown.width() < box.width() - 2 || shown.height() < box.height() - 2)
        return QStringLiteral("clipped to %1x%2: ").arg(shown.width()).arg(shown.height()) + describeItem(focused);
    return {};
}

QStringList focusRingProblems(QQuickWindow* window, const RemoteWalk& walk)
{
    QStringList problems;
    for (const QPointer<QQuickItem>& item : walk.reached) {
        // Text fields show their caret, never a ring.
        if (!item || !item->window() || !item->isVisible() || !item->isEnabled() || tvIsTextField(item)) continue;
        // Scrolled first: the ring takes its place when the focus arrives.
        tvScrollIntoView(item);
        settleRemoteWindow(window);
        item->forceActiveFocus(Qt::TabFocusReason);
        settleRemoteWindow(window);
        const QString problem = focusRingProblem(window);
        if (!problem.isEmpty()) problems.append(problem);
    }
    return problems;
}
