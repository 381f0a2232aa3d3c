#include "tests/support/remote_walk.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaObject>
#include <QSet>
#include <QTimer>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <optional>
#include <utility>

#include "app/tv/tv_directional_move.h"
#include "app/tv/tv_focus_root.h"
#include "app/tv/tv_keyboard.h"
#include "app/tv/tv_view_row.h"
#include "tests/support/run_task.h"

namespace {

// Whether some of the item shows in the window, inside every clipping element around it.
bool remoteWalkOnScreen(const QQuickItem* item, const QQuickWindow* window)
{
    QRectF shown = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    shown &= QRectF(QPointF(0, 0), window->size());
    for (const QQuickItem* parent = item->parentItem(); parent && !shown.isEmpty();
         parent = parent->parentItem())
        if (parent->clip()) shown &= parent->mapRectToScene(QRectF(0, 0, parent->width(), parent->height()));
    return shown.width() > 1 && shown.height() > 1;
}

// A pointer area is served by the remote when the area, an element around it or one inside it
// takes the focus.
bool remoteWalkServed(const QQuickItem* area)
{
    for (const QQuickItem* item = area; item; item = item->parentItem())
        if (item->activeFocusOnTab()) return true;
    return !tvFocusCandidates(const_cast<QQuickItem*>(area)).isEmpty();
}

bool remoteWalkHasTapHandler(const QQuickItem* item)
{
    const QList<QObject*> children = item->findChildren<QObject*>(Qt::FindDirectChildrenOnly);
    for (const QObject* child : children)
        if (child->inherits("QQuickTapHandler") && child->property("enabled").toBool()) return true;
    return false;
}

void remoteWalkTouchAreas(QQuickItem* item, QList<QQuickItem*>& out)
{
    if (!item->isVisible() || !item->isEnabled()) return;
    if (item->inherits("QQuickMouseArea") || remoteWalkHasTapHandler(item)) out.append(item);
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        remoteWalkTouchAreas(child, out);
}

QQuickItem* remoteWalkDomain(QQuickWindow* window)
{
    auto* root = window->findChild<TvFocusRoot*>();
    QQuickItem* domain = root ? root->focusDomain() : nullptr;
    return domain ? domain : window->contentItem();
}

QString remoteWalkSignature(const QQuickItem* item)
{
    // Lists make their delegates again when they scroll back: the same element is then another
    // object, known by its key, its title, its rows in the lists around it (two cards of a
    // shelf may bear one title) and the keys around it.
    QString signature = item->objectName() + QLatin1Char('|') + item->property("title").toString() +
                        QLatin1Char('|') + item->property("text").toString() + QLatin1Char('|');
    for (TvViewRow at = tvViewRowOf(const_cast<QQuickItem*>(item)); at.view && at.index >= 0;
         at = tvViewRowOf(at.delegate->parentItem()))
        signature += QString::number(at.index) + QLatin1Char('.');
    for (const QQuickItem* parent = item->parentItem(); parent; parent = parent->parentItem())
        if (!parent->objectName().isEmpty()) signature += QLatin1Char('<') + parent->objectName();
    return signature;
}

} // namespace

bool RemoteWalk::reachedItem(const QQuickItem* item) const
{
    for (const QPointer<QQuickItem>& one : reached)
        if (one == item) return true;
    return false;
}

// Signatures start with the element's key and name the keys around it (see
// remoteWalkSignature): they still tell what was reached once a list let the element go.
bool RemoteWalk::reachedName(const QString& objectName) const
{
    const QString start = objectName + QLatin1Char('|');
    for (const QString& signature : reachedSignatures)
        if (signature.startsWith(start)) return true;
    return false;
}

bool RemoteWalk::reachedInside(const QString& objectName) const
{
    const QString around = QLatin1Char('<') + objectName;
    for (const QString& signature : reachedSignatures) {
        if (signature.startsWith(objectName + QLatin1Char('|'))) return true;
        for (qsizetype at = signature.indexOf(around); at >= 0; at = signature.indexOf(around, at + 1)) {
            const qsizetype end = at + around.size();
            if (end == signature.size() || signature[end] == QLatin1Char('<')) return true;
        }
    }
    return false;
}

QString RemoteWalk::report() const
{
    QString text = QStringLiteral("%1 presses, %2 reached:").arg(presses).arg(reached.size());
    for (const QPointer<QQuickItem>& one : reached) {
        // An unnamed element by the name around it.
        const QQuickItem* named = one;
        while (named && named->objectName().isEmpty())
            named = named->parentItem();
        text += QLatin1Char(' ') + (!one ? QStringLiteral("<gone>")
                                    : named == one ? one->objectName()
                                    : QStringLiteral("(in %1)").arg(named ? named->objectName() : QString()));
    }
    if (!unreached.isEmpty())
        text += QStringLiteral("\nnever reached:\n  ") + unreached.join(QStringLiteral("\n  "));
    if (!bareTouchAreas.isEmpty())
        text += QStringLiteral("\npointer only:\n  ") + bareTouchAreas.join(QStringLiteral("\n  "));
    return text;
}

QString describeItem(const QQuickItem* item)
{
    if (!item) return QStringLiteral("<none>");
    const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    const QString name = item->objectName().isEmpty() ? QStringLiteral("<unnamed>") : item->objectName();
    QString parents;
    for (const QQuickItem* parent = item->parentItem(); parent && parents.size() < 120;
         parent = parent->parentItem())
        if (!parent->objectName().isEmpty()) parents += QStringLiteral(" < ") + parent->objectName();
    return QStringLiteral("%1 (%2) at %3,%4 %5x%6%7")
        .arg(name, QString::fromLatin1(item->metaObject()->className()))
        .arg(box.x())
        .arg(box.y())
        .arg(box.width())
        .arg(box.height())
        .arg(parents);
}

namespace {

// Every flickable in the window with its content position, and whether one is still moving:
// flicked, dragged, returning to its bounds or driven by a running animation.
struct RemoteWalkMotion {
    QList<QPointF> positions;
    bool moving = false;
};

bool remoteWalkAnimatesContent(const QObject* animation)
{
    if (!animation->inherits("QQuickAbstractAnimation") || !animation->property("running").toBool())
        return false;
    const QString properties =
        animation->property("property").toString() + QLatin1Char(',') + animation->property("properties").toString();
    return properties.contains(QLatin1String("contentX")) || properties.contains(QLatin1String("contentY"));
}

void remoteWalkCollectMotion(const QQuickItem* item, RemoteWalkMotion& motion)
{
    if (!item->isVisible()) return;
    if (item->inherits("QQuickFlickable")) {
        motion.positions.append({item->property("contentX").toReal(), item->property("contentY").toReal()});
        if (item->property("moving").toBool() || item->property("flicking").toBool() ||
            item->property("dragging").toBool())
            motion.moving = true;
    }
    const QObjectList children = item->children();
    for (const QObject* child : children)
        if (remoteWalkAnimatesContent(child)) motion.moving = true;
    const QList<QQuickItem*> items = item->childItems();
    for (const QQuickItem* child : items)
        remoteWalkCollectMotion(child, motion);
}

RemoteWalkMotion remoteWalkMotion(const QQuickWindow* window)
{
    RemoteWalkMotion motion;
    remoteWalkCollectMotion(window->contentItem(), motion);
    return motion;
}

} // namespace

void settleRemoteWindow(QQuickWindow* window)
{
    // A person's next press comes after the window has laid out what the last one changed
    // (positioners, a dialog that opened, delegates a list made) and after every list stopped
    // scrolling. Waits sleep until the next event (a frame's) instead of in QTest's 10 ms steps
    // or a busy loop: a walk waits thousands of times.
    if (!window) return;
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(10000);
    QEventLoop loop;
    // Zero-delay timers and calls queued by the press run first, as they would before a frame.
    loop.processEvents(QEventLoop::AllEvents);
    RemoteWalkMotion motion = remoteWalkMotion(window);
    while (limit.isActive()) {
        if (QQuickTest::qIsPolishScheduled(window) || motion.moving) {
            loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        } else {
            // What laying out queued (a list moving to keep its current row in view) runs too.
            loop.processEvents(QEventLoop::AllEvents);
            if (QQuickTest::qIsPolishScheduled(window)) continue;
        }
        const RemoteWalkMotion now = remoteWalkMotion(window);
        const bool still = !now.moving && now.positions == motion.positions;
        motion = now;
        if (still && !QQuickTest::qIsPolishScheduled(window)) break;
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

bool pressRemoteKey(QQuickWindow* window, int key, bool repeat)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(), repeat);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
    return press.isAccepted();
}

namespace {

// Where a reached element lies in the lists and grids that made it, outermost first (a shelf's
// row in the page's list, then the card's in the shelf): the walk can have them make it again
// once it was scrolled away, even when the shelf holding it was let go too.
struct RemoteWalkRowStep {
    QPointer<QQuickItem> view;
    QString viewName;
    int index = -1;
};

struct RemoteWalkRow {
    QList<RemoteWalkRowStep> steps;
    QString signature;
};

RemoteWalkRow remoteWalkRowOf(QQuickItem* item)
{
    RemoteWalkRow row;
    if (!item) return row;
    row.signature = remoteWalkSignature(item);
    // A list's header or footer is at no row: the lists inside it are then the ones known.
    for (TvViewRow at = tvViewRowOf(item); at.view && at.index >= 0; at = tvViewRowOf(at.delegate->parentItem()))
        row.steps.prepend({at.view, at.view->objectName(), at.index});
    return row;
}

QQuickItem* remoteWalkFindSignature(QQuickItem* item, const QString& signature)
{
    if (!item) return nullptr;
    if (item->activeFocusOnTab() && remoteWalkSignature(item) == signature) return item;
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children)
        if (QQuickItem* found = remoteWalkFindSignature(child, signature)) return found;
    return nullptr;
}

// The first list or grid named `name` inside `item`.
QQuickItem* remoteWalkFindView(QQuickItem* item, const QString& name)
{
    const QList<QQuickItem*> children = item->childItems();
    for (QQuickItem* child : children) {
        if (child->inherits("QQuickItemView") && child->objectName() == name) return child;
        if (QQuickItem* found = remoteWalkFindView(child, name)) return found;
    }
    return nullptr;
}

// A list releases the rows it scrolled far enough away (a shelf centres the focused card, so
// the next press elsewhere can move it a long way), or gives their delegates to other rows: the
// element a walk reached there is then no longer in the window. As a person scrolling back to
// it would, each list around it, from the innermost one still shown, shows its row again, and
// the element made anew stands in for the old one; null when no list around it is left.
QQuickItem* remoteWalkBringBack(QQuickWindow* window, const RemoteWalkRow& row)
{
    // The innermost list, unless one around it was let go: then the one around that.
    qsizetype first = row.steps.size() - 1;
    for (qsizetype step = 0; step < row.steps.size(); ++step)
        if (!row.steps[step].view || !row.steps[step].view->window()) {
            first = step - 1;
            break;
        }
    if (first < 0) return nullptr;
    QQuickItem* view = row.steps[first].view;
    QQuickItem* delegate = nullptr;
    for (qsizetype step = first; step < row.steps.size(); ++step) {
        if (step > first) {
            view = delegate ? remoteWalkFindView(delegate, row.steps[step].viewName) : nullptr;
            if (!view) return nullptr;
        }
        // ListView.Contain / GridView.Contain.
        constexpr int contain = 4;
        QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, row.steps[step].index),
                                  Q_ARG(int, contain));
        settleRemoteWindow(window);
        delegate = nullptr;
        QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, delegate),
                                  Q_ARG(int, row.steps[step].index));
    }
    return remoteWalkFindSignature(delegate, row.signature);
}

// Whether `from` still is the element the walk reached: a list that reuses its delegates may
// have given it another row.
bool remoteWalkStillThere(const QQuickItem* from, const QString& signature)
{
    return from && from->window() && remoteWalkSignature(from) == signature;
}

// Whether `item` is, or lies inside, an element named in `names`.
bool remoteWalkNamedIn(const QQuickItem* item, const QStringList& names)
{
    for (; item && !names.isEmpty(); item = item->parentItem())
        if (names.contains(item->objectName())) return true;
    return false;
}

template <typename Arrived>
void remoteWalkExplore(QQuickWindow* window, int maxPresses, RemoteWalk& walk, QSet<QQuickItem*>& seen,
                       const Arrived& arrived, const QStringList& verticalOnly = {})
{
    const auto focused = [window] { return window->activeFocusItem(); };
    // Lists that hold the focus themselves take the first arrows until a delegate has it.
    // Some hand the focus on after the next frame (the player's controls), as a person sees it
    // before the next press.
    for (int tries = 0; tries < 3 && (!focused() || !focused()->activeFocusOnTab()); ++tries) {
        const QPointer<QQuickItem> before = focused();
        pressRemoteKey(window, Qt::Key_Down);
        ++walk.presses;
        spinUntil([&] { return focused() != before || (focused() && focused()->activeFocusOnTab()); },
                  std::chrono::seconds(2));
    }
    // Breadth first over the elements the arrows reach; stops early when `arrived` answers true
    // for the focus.
    struct Queued {
        QPointer<QQuickItem> item;
        RemoteWalkRow row;
    };
    QList<Queued> queue;
    QHash<QString, qsizetype> reachedAt; // where each signature's element is in walk.reached
    const auto note = [&](QQuickItem* item) {
        // Known by signature, not by address: a new element may take a released one's memory.
        if (!item || !item->activeFocusOnTab()) return;
        seen.insert(item);
        // A list made this element anew once it scrolled back: it was explored already. Taken
        // as new, every scroll of a long list would queue its rows again and the walk would
        // explore the same elements until it ran out of presses.
        const QString signature = remoteWalkSignature(item);
        if (const auto known = reachedAt.constFind(signature); known != reachedAt.constEnd()) {
            QPointer<QQuickItem>& earlier = walk.reached[*known];
            if (!earlier || !earlier->window()) earlier = item;
            return;
        }
        reachedAt.insert(signature, walk.reached.size());
        walk.reached.append(item);
        walk.reachedSignatures.insert(signature);
        queue.append({item, remoteWalkRowOf(item)});
    };
    settleRemoteWindow(window);
    note(focused());
    if (arrived(focused())) return;
    while (!queue.isEmpty() && walk.presses < maxPresses) {
        const Queued next = queue.takeFirst();
        QPointer<QQuickItem> from = next.item;
        bool vertical = false;
        bool first = true;
        for (const int key : {int(Qt::Key_Right), int(Qt::Key_Down), int(Qt::Key_Left), int(Qt::Key_Up)}) {
            // A press elsewhere may have scrolled the element away: back to it first.
            if (!remoteWalkStillThere(from, next.row.signature)) {
                from = remoteWalkBringBack(window, next.row);
                if (from) seen.insert(from);
            }
            if (first) vertical = remoteWalkNamedIn(from, verticalOnly);
            first = false;
            if (!from || !from->isVisible() || walk.presses >= maxPresses) break;
            if (vertical && (key == Qt::Key_Left || key == Qt::Key_Right)) continue;
            // Back to the element being explored, as walking back to it would.
            if (focused() != from) {
                from->forceActiveFocus(Qt::TabFocusReason);
                settleRemoteWindow(window);
            }
            pressRemoteKey(window, key);
            ++walk.presses;
            settleRemoteWindow(window);
            note(focused());
            if (arrived(focused())) return;
        }
    }
}

} // namespace

bool walkToNamed(QQuickWindow* window, const QString& objectName, int maxPresses, const QStringList& verticalOnly)
{
    if (!window) return false;
    RemoteWalk walk;
    QSet<QQuickItem*> seen;
    const auto named = [&objectName](const QQuickItem* item) {
        for (; item; item = item->parentItem())
            if (item->objectName() == objectName) return true;
        return false;
    };
    // A screen that changed under the walk (a list filled in or rebuilt) can leave it without a
    // way back to what it had queued: it then sets out again from where the focus is, as a
    // person would, while it keeps finding elements it had not reached.
    for (int round = 0; round < 4 && walk.presses < maxPresses; ++round) {
        const qsizetype known = walk.reachedSignatures.size();
        seen.clear();
        remoteWalkExplore(window, maxPresses, walk, seen, named, verticalOnly);
        if (named(window->activeFocusItem())) return true;
        if (round > 0 && walk.reachedSignatures.size() == known) break;
    }
    return named(window->activeFocusItem());
}

void typeWithKeys(QQuickWindow* window, const QString& text)
{
    for (const QChar character : text)
        QTest::keyClick(window, character.toLatin1());
}

RemoteWalk walkWithRemote(QQuickWindow* window, int maxPresses, const QStringList& allowedTouchAreas,
                          const QStringList& verticalOnly)
{
    RemoteWalk walk;
    if (!window) return walk;
    settleRemoteWindow(window);
    QQuickItem* domain = remoteWalkDomain(window);
    const QList<QQuickItem*> before = tvFocusCandidates(domain);
    QList<QPointer<QQuickItem>> expected;
    for (QQuickItem* item : before)
        if (remoteWalkOnScreen(item, window)) expected.append(item);

    QSet<QQuickItem*> seen;
    remoteWalkExplore(window, maxPresses, walk, seen, [](const QQuickItem*) { return false; }, verticalOnly);
    for (const QPointer<QQuickItem>& item : std::as_const(expected)) {
        if (!item || !item->isVisible() || !item->isEnabled() || seen.contains(item.data())) continue;
        if (!walk.reachedSignatures.contains(remoteWalkSignature(item)))
            walk.unreached.append(describeItem(item));
    }

    QList<QQuickItem*> areas;
    remoteWalkTouchAreas(domain, areas);
    for (QQuickItem* area : std::as_const(areas)) {
        if (!remoteWalkOnScreen(area, window) || remoteWalkServed(area)) continue;
        // The window's own frame (drag, caption buttons, resize edges) is the pointer's.
        // The on-screen keyboard's keys are the remote's own (the focus root steers them).
        static const QStringList frameParts{
            QStringLiteral("tv-keyboard"), QStringLiteral("app-title-bar"), QStringLiteral("window-resize-zones"),
            QStringLiteral("gallery-controls-host"), QStringLiteral("title-bar-drag")};
        bool allowed = false;
        for (const QQuickItem* item = area; item && !allowed; item = item->parentItem())
            allowed =
                allowedTouchAreas.contains(item->objectName()) || frameParts.contains(item->objectName());
        if (allowed) continue;
        walk.bareTouchAreas.append(describeItem(area));
    }
    return walk;
}

namespace {

// Where the key labelled `label` lies on the panel's current page.
std::optional<std::pair<int, int>> panelKeyPlace(const TvKeyboardLayout& layout, const QString& label)
{
    const QList<QList<TvKey>>& rows = layout.keys();
    for (int row = 0; row < rows.size(); ++row)
        for (int column = 0; column < rows[row].size(); ++column)
            if (rows[row][column].label == label) return std::make_pair(row, column);
    return std::nullopt;
}

bool panelMoveTo(QQuickWindow* window, const TvKeyboardLayout& layout, int row, int column)
{
    for (int presses = 0; presses < 60; ++presses) {
        if (layout.cursorRow() != row)
            pressRemoteKey(window, layout.cursorRow() < row ? Qt::Key_Down : Qt::Key_Up);
        else if (layout.cursorColumn() != column)
            pressRemoteKey(window, layout.cursorColumn() < column ? Qt::Key_Right : Qt::Key_Left);
        else
            return true;
    }
    return false;
}

} // namespace

bool pressPanelKey(QQuickWindow* window, const QString& label)
{
    TvKeyboardLayout* layout = TvKeyboard::instance()->layout();
    const std::optional<std::pair<int, int>> place = panelKeyPlace(*layout, label);
    if (!place || !panelMoveTo(window, *layout, place->first, place->second)) return false;
    pressRemoteKey(window, Qt::Key_Return);
    return true;
}

namespace {

// Whether `label` is on the current page, pressing shift when it is on the other case.
bool panelFindOnPage(QQuickWindow* window, const TvKeyboardLayout& layout, const QString& label)
{
    if (panelKeyPlace(layout, label)) return true;
    if (!panelKeyPlace(layout, QStringLiteral("⇧"))) return false;
    pressPanelKey(window, QStringLiteral("⇧"));
    if (panelKeyPlace(layout, label)) return true;
    pressPanelKey(window, QStringLiteral("⇧"));
    return false;
}

} // namespace

bool typeWithPanel(QQuickWindow* window, const QString& text)
{
    TvKeyboardLayout* layout = TvKeyboard::instance()->layout();
    for (const QChar character : text) {
        const QString label = character == QLatin1Char(' ') ? QStringLiteral("␣") : QString(character);
        bool found = panelFindOnPage(window, *layout, label);
        const QStringList pages = layout->pages();
        for (const QString& page : pages) {
            if (found) break;
            if (page == layout->page()) continue;
            // The page's own key on the bottom row of every page (its label copied: the press
            // makes the rows anew).
            QString pageKey;
            for (const TvKey& key : layout->keys().constLast())
                if (key.action == TvKeyAction::page && key.value == page) pageKey = key.label;
            if (!pageKey.isEmpty()) pressPanelKey(window, pageKey);
            if (layout->page() != page) return false;
            found = panelFindOnPage(window, *layout, label);
        }
        if (!found || !pressPanelKey(window, label)) return false;
    }
    return true;
}
