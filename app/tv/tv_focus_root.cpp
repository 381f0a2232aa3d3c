#include "app/tv/tv_focus_root.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QJSEngine>
#include <QKeyEvent>
#include <QLineF>
#include <QQuickWindow>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>

#include "app/tv/tv_directional_move.h"
#include "app/tv/tv_focus_group.h"
#include "app/tv/tv_focus_ring.h"
#include "app/tv/tv_hold_to_favorite.h"
#include "app/tv/tv_initial_focus.h"
#include "app/tv/tv_keyboard.h"
#include "app/tv/tv_remote_keys.h"
#include "app/tv/tv_view_row.h"

namespace {

QQuickItem* tvOverlayOf(QQuickWindow* window)
{
    const QList<QQuickItem*> children = window->contentItem()->childItems();
    for (QQuickItem* child : children)
        if (child->inherits("QQuickOverlay")) return child;
    return nullptr;
}

// The open popups' items, bottom to top.
QList<QQuickItem*> tvOpenPopups(QQuickWindow* window)
{
    QList<QQuickItem*> popups;
    QQuickItem* overlay = tvOverlayOf(window);
    if (!overlay) return popups;
    QList<QQuickItem*> children = overlay->childItems();
    std::stable_sort(children.begin(), children.end(),
                     [](const QQuickItem* a, const QQuickItem* b) { return a->z() < b->z(); });
    for (QQuickItem* child : children)
        if (child->isVisible() && child->inherits("QQuickPopupItem")) popups.append(child);
    return popups;
}

// The popup object that owns a popup item.
QObject* tvPopupOf(QQuickItem* popupItem)
{
    return popupItem ? popupItem->parent() : nullptr;
}

bool tvIsOkKey(int key)
{
    return TvHoldToFavorite::isOkKey(key);
}

// A list or grid, or a row of one.
bool tvIsListPart(const QQuickItem* item)
{
    if (item->inherits("QQuickItemView")) return true;
    const QQuickItem* content = item->parentItem();
    const QQuickItem* view = content ? content->parentItem() : nullptr;
    return view && view->inherits("QQuickItemView") &&
           view->property("contentItem").value<QQuickItem*>() == content;
}

bool tvIsRemoteKey(int key)
{
    return tvDirectionOfKey(key) || tvIsOkKey(key) || key == Qt::Key_Back || key == Qt::Key_Backspace;
}

bool tvIsBackKey(int key, const QQuickItem* focused)
{
    return key == Qt::Key_Back || key == Qt::Key_Escape ||
           (key == Qt::Key_Backspace && !tvIsTextField(focused));
}

} // namespace

TvFocusRoot::TvFocusRoot(QQuickItem* parent) : QQuickItem(parent) {}

TvFocusRoot::~TvFocusRoot()
{
    detach();
}

void TvFocusRoot::setActive(bool active)
{
    if (active_ == active) return;
    active_ = active;
    detach();
    if (active_)
        attach(window());
    else
        updateRing();
    emit activeChanged();
}

qreal TvFocusRoot::liftFor(qreal rootHeight, qreal fieldBottom)
{
    return std::clamp(fieldBottom + 32 - 0.54 * rootHeight, 0.0, 0.46 * rootHeight);
}

void TvFocusRoot::setLift(qreal lift)
{
    if (qFuzzyCompare(lift_, lift)) return;
    lift_ = lift;
    emit liftChanged();
    updateRing();
}

QColor TvFocusRoot::ringColor() const
{
    return TvFocusRing::color();
}

qreal TvFocusRoot::ringWidth() const
{
    return TvFocusRing::borderWidth;
}

qreal TvFocusRoot::ringRadius() const
{
    return TvFocusRing::radius;
}

QColor TvFocusRoot::ringInnerColor() const
{
    return TvFocusRing::innerColor();
}

qreal TvFocusRoot::ringInnerWidth() const
{
    return TvFocusRing::innerWidth;
}

void TvFocusRoot::itemChange(ItemChange change, const ItemChangeData& value)
{
    if (change == ItemSceneChange) {
        detach();
        if (active_) attach(value.window);
    }
    QQuickItem::itemChange(change, value);
}

void TvFocusRoot::attach(QQuickWindow* window)
{
    if (!window) return;
    window_ = window;
    window->installEventFilter(this);
    TvKeyboard* keyboard = TvKeyboard::instance();
    keyboard->install();
    connections_ << connect(keyboard, &TvKeyboard::floatingChanged, this, &TvFocusRoot::scheduleLift);
    connections_ << connect(window, &QQuickWindow::activeFocusItemChanged, this, &TvFocusRoot::scheduleLift);
    connections_ << connect(window, &QQuickWindow::activeFocusItemChanged, this, &TvFocusRoot::updateRing);
    connections_ << connect(window, &QQuickWindow::activeFocusItemChanged, this, [this] {
        if (!window_) return;
        tvFollowFocusInViews(window_->activeFocusItem());
        TvFocusGroup::noteFocus(window_->activeFocusItem());
    });
    // Follows moving and animated items; runs only when a frame is made anyway, so an idle
    // window stays idle.
    connections_ << connect(window, &QQuickWindow::afterAnimating, this, &TvFocusRoot::updateRing);
    updateRing();
}

void TvFocusRoot::detach()
{
    for (const QMetaObject::Connection& connection : std::as_const(connections_))
        disconnect(connection);
    connections_.clear();
    if (window_) window_->removeEventFilter(this);
    window_.clear();
}

void TvFocusRoot::updateRing()
{
    std::optional<QRectF> ring;
    if (active_ && window_) {
        if (const std::optional<QRectF> local = TvFocusRing::forItem(window_->activeFocusItem(), this))
            ring = mapRectToScene(*local);
    }
    const bool visible = ring.has_value();
    const QRectF rect = ring.value_or(ringRect_);
    if (visible == ringVisible_ && rect == ringRect_) return;
    ringVisible_ = visible;
    ringRect_ = rect;
    emit ringChanged();
}

bool TvFocusRoot::eventFilter(QObject* watched, QEvent* event)
{
    // A modal popup takes every key that reaches it; the remote's keys that nothing inside the
    // popup used go on to the routing instead (Escape still closes it).
    if (watched != window_ && delivering_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (passedViews_.contains(qobject_cast<QQuickItem*>(watched))) {
            event->ignore();
            return true;
        }
        if (key != Qt::Key_Escape && tvIsRemoteKey(key)) {
            event->ignore();
            return true;
        }
        return QQuickItem::eventFilter(watched, event);
    }
    if (watched == window_ && !delivering_ && active_ &&
        (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        // A remote's key that Qt knows by no name goes on as the key it stands for.
        const auto& raw = static_cast<const QKeyEvent&>(*event);
        if (const int key = tvRemoteKeyFor(raw)) {
            QKeyEvent named(raw.type(), key, raw.modifiers(), raw.nativeScanCode(), raw.nativeVirtualKey(),
                            raw.nativeModifiers(), raw.text(), raw.isAutoRepeat(), raw.count());
            QCoreApplication::sendEvent(window_, &named);
            event->setAccepted(named.isAccepted());
            return true;
        }
    }
    if (watched != window_ || delivering_ || !active_ || event->type() != QEvent::KeyPress ||
        TvKeyboard::instance()->typing())
        return QQuickItem::eventFilter(watched, event);
    auto& key = static_cast<QKeyEvent&>(*event);
    // The rest of an OK whose hold ran the favourite action reaches nothing.
    if (TvHoldToFavorite::swallows(key.key(), QEvent::KeyPress)) return true;
    if (routeKeyboard(key)) return true;
    if (enterList(key)) return true;
    QQuickItem* focused = window_->activeFocusItem();
    const bool back = !key.isAutoRepeat() && tvIsBackKey(key.key(), focused);
    if (!key.isAutoRepeat() && tvIsOkKey(key.key()) && focused && focused->activeFocusOnTab() &&
        !tvIsTextField(focused)) {
        rememberReturn(focused);
        const QPointer<QQuickItem> pressed(focused);
        const QRectF place = focused->mapRectToScene(QRectF(0, 0, focused->width(), focused->height()));
        tvAfterNextFrame(window_, this, [this, pressed, place] { followReplacement(pressed, place); });
    }
    const bool routed = deliver(key) || routePress(key);
    if (routed && back) scheduleReturn();
    key.setAccepted(routed);
    return true;
}

void TvFocusRoot::rememberReturn(QQuickItem* item)
{
    constexpr qsizetype kept = 16;
    if (returns_.size() == kept) returns_.removeFirst();
    returns_.append(TvReturnPoint::of(item));
}

void TvFocusRoot::followReplacement(QPointer<QQuickItem> pressed, QRectF place)
{
    if (!window_ || TvReturnPoint{pressed, {}, {}}.shown()) return;
    // Only when the focus fell to no control: a page or dialog that opened placed its own.
    const QQuickItem* focused = window_->activeFocusItem();
    if (focused && focused->activeFocusOnTab() && focused->isVisible()) return;
    QQuickItem* best = nullptr;
    qreal bestDistance = 0;
    const QList<QQuickItem*> candidates = tvFocusCandidates(focusDomain());
    for (QQuickItem* item : candidates) {
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        // Within the old place's neighbourhood: its replacement, not a control across the screen.
        if (!box.intersects(place.adjusted(-place.width(), -place.height(), place.width(), place.height())))
            continue;
        const qreal distance = QLineF(box.center(), place.center()).length();
        if (!best || distance < bestDistance) {
            best = item;
            bestDistance = distance;
        }
    }
    if (best) focusItem(best);
}

void TvFocusRoot::scheduleReturn()
{
    if (!window_ || returns_.isEmpty()) return;
    // Once the screen that Back leads to has been made and laid out.
    tvAfterNextFrame(window_, this, [this] { restoreReturn(); });
}

void TvFocusRoot::restoreReturn()
{
    // A control still shown is where its screen left it; one that went with a page that replaced
    // it is made anew with that page and takes the focus again.
    while (window_ && !returns_.isEmpty() && !returns_.constLast().shown()) {
        const TvReturnPoint point = returns_.takeLast();
        if (QQuickItem* again = point.find(focusDomain())) {
            focusItem(again);
            return;
        }
    }
}

bool TvFocusRoot::deliver(QKeyEvent& event)
{
    QScopedValueRollback<bool> guard(delivering_, true);
    const QList<QQuickItem*> popups = tvOpenPopups(window_);
    for (QQuickItem* popup : popups)
        popup->installEventFilter(this);
    // A list whose row holds the focused control deeper inside (a shelf in the page's list of
    // shelves) would move its current row with the arrow and leave the focus on the row itself,
    // unseen: the arrow passes it by, for the routing below.
    QList<QPointer<QQuickItem>> passedViews;
    if (tvDirectionOfKey(event.key())) {
        QQuickItem* focused = window_->activeFocusItem();
        if (focused && focused->activeFocusOnTab())
            for (TvViewRow row = tvViewRowOf(focused); row.view; row = tvViewRowOf(row.delegate->parentItem()))
                if (row.delegate != focused) passedViews.append(row.view);
    }
    for (QQuickItem* view : std::as_const(passedViews))
        view->installEventFilter(this);
    QScopedValueRollback<QList<QPointer<QQuickItem>>> passing(passedViews_, passedViews);
    event.ignore();
    QCoreApplication::sendEvent(window_, &event);
    for (QQuickItem* popup : popups)
        popup->removeEventFilter(this);
    for (QQuickItem* view : std::as_const(passedViews))
        if (view) view->removeEventFilter(this);
    return event.isAccepted();
}

bool TvFocusRoot::routePress(QKeyEvent& event)
{
    if (event.isAutoRepeat()) return false;
    QQuickItem* focused = window_->activeFocusItem();
    if (tvIsBackKey(event.key(), focused)) return routeBack(event);
    const std::optional<TvDirection> direction = tvDirectionOfKey(event.key());
    const bool ok = tvIsOkKey(event.key());
    if (!direction && !ok) return false;

    // Nothing focused yet, or only an element that is no stop of the traversal (a scope, a
    // page): the first press focuses its first element, else the screen's.
    if (!focused || !focused->activeFocusOnTab()) {
        QQuickItem* scope = focused && focused != this ? focused : focusDomain();
        QQuickItem* first = firstFocusableIn(scope);
        if (!first && scope != focusDomain()) first = firstFocusableIn(focusDomain());
        if (!first) return false;
        focusItem(first);
        return true;
    }
    if (ok) {
        // A field's OK belongs to the on-screen keyboard.
        if (tvIsTextField(focused)) return false;
        return routeOk();
    }
    QQuickItem* target = tvDirectionalTarget(focused, focusDomain(), *direction);
    if (!target) return false;
    focusItem(target);
    return true;
}

bool TvFocusRoot::enterList(const QKeyEvent& event)
{
    // A list or one of its rows holding the focus would spend the arrows moving its current
    // row unseen: the press goes to the first element inside instead.
    QQuickItem* focused = window_->activeFocusItem();
    if (event.isAutoRepeat() || !focused || focused->activeFocusOnTab() || !tvIsListPart(focused))
        return false;
    if (!tvDirectionOfKey(event.key()) && !tvIsOkKey(event.key())) return false;
    QQuickItem* first = firstFocusableIn(focused);
    if (!first) return false;
    focusItem(first);
    return true;
}

bool TvFocusRoot::routeOk()
{
    // Buttons of the toolkit activate with Space; a remote has OK instead.
    QQuickItem* focused = window_->activeFocusItem();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    if (!deliver(press)) return false;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    if (window_ && window_->activeFocusItem() == focused) deliver(release);
    return true;
}

bool TvFocusRoot::routeBack(QKeyEvent& event)
{
    // Screens answer Back or Escape; offer the press as each of them in turn.
    for (const int alias : {int(Qt::Key_Escape), int(Qt::Key_Back)}) {
        if (alias == event.key() || !window_) continue;
        QKeyEvent other(QEvent::KeyPress, alias, event.modifiers());
        if (deliver(other)) return true;
    }
    return leaveTopmost();
}

bool TvFocusRoot::leaveTopmost()
{
    if (!window_) return false;
    const QList<QQuickItem*> popups = tvOpenPopups(window_);
    if (!popups.isEmpty()) {
        QObject* popup = tvPopupOf(popups.last());
        return popup && QMetaObject::invokeMethod(popup, "close");
    }
    // A page pushed on a stack (the full-screen player, say) is left by popping it.
    for (QQuickItem* item = window_->activeFocusItem(); item; item = item->parentItem()) {
        if (!item->inherits("QQuickStackView") || item->property("depth").toInt() < 2) continue;
        QJSEngine* engine = qjsEngine(item);
        if (!engine) return false;
        const QJSValue stack = engine->toScriptValue(item);
        stack.property(QStringLiteral("pop")).callWithInstance(stack);
        return true;
    }
    return false;
}

QQuickItem* TvFocusRoot::focusDomain() const
{
    if (!window_) return nullptr;
    const QList<QQuickItem*> popups = tvOpenPopups(window_);
    const QQuickItem* focused = window_->activeFocusItem();
    for (QQuickItem* popup : popups)
        if (focused && (popup == focused || popup->isAncestorOf(focused))) return popup;
    for (auto it = popups.crbegin(); it != popups.crend(); ++it) {
        const QObject* popup = tvPopupOf(*it);
        if (popup && popup->property("modal").toBool()) return *it;
    }
    return window_->contentItem();
}

QQuickItem* TvFocusRoot::firstFocusableIn(QQuickItem* scope) const
{
    if (!scope) return nullptr;
    QList<QQuickItem*> candidates = tvFocusCandidates(scope);
    // Popups are not part of the content below them.
    if (window_ && scope == window_->contentItem()) {
        if (const QQuickItem* overlay = tvOverlayOf(window_))
            candidates.removeIf([overlay](const QQuickItem* item) { return overlay->isAncestorOf(item); });
    }
    candidates.removeIf([scope](const QQuickItem* item) { return item == scope; });
    QList<QQuickItem*> preferred = candidates;
    preferred.removeIf([](const QQuickItem* item) { return !tvInitialFocusCovers(item); });
    if (!preferred.isEmpty()) candidates = preferred;
    if (candidates.isEmpty()) return nullptr;

    const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
    const auto readingKey = [rightToLeft](const QQuickItem* item) {
        const QRectF box = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        return std::make_pair(box.top(), rightToLeft ? -box.right() : box.left());
    };
    return *std::min_element(
        candidates.cbegin(), candidates.cend(),
        [&readingKey](const QQuickItem* a, const QQuickItem* b) { return readingKey(a) < readingKey(b); });
}

void TvFocusRoot::focusItem(QQuickItem* item)
{
    // The remote moves the focus as Tab does, so the controls show their focus frames.
    item->forceActiveFocus(Qt::TabFocusReason);
    tvScrollIntoView(item);
    updateRing();
}

bool TvFocusRoot::routeKeyboard(QKeyEvent& event)
{
    TvKeyboard* keyboard = TvKeyboard::instance();
    QQuickItem* focused = window_->activeFocusItem();
    const bool field = TvKeyboard::isTextField(focused);
    const std::optional<TvDirection> direction = tvDirectionOfKey(event.key());
    const bool ok = tvIsOkKey(event.key());
    // The panel's key cursor takes the arrows and OK; the focus stays in the field.
    if (keyboard->panelShown()) {
        if (event.key() == Qt::Key_Back || event.key() == Qt::Key_Escape) {
            keyboard->dismiss();
            return true;
        }
        if (direction) {
            keyboard->moveCursor(*direction);
            return true;
        }
        if (ok && field && keyboard->lastAnswer() != false) {
            if (!event.isAutoRepeat()) keyboard->pressCurrentKey();
            return true;
        }
    }
    if (!field || !ok) return false;
    // OK on a field opens the keyboard (again, when it was reported gone); it never reaches the
    // field, whose Enter would submit the form.
    if (!event.isAutoRepeat() && (!keyboard->isOpen() || keyboard->lastAnswer() == false)) {
        if (keyboard->isOpen()) keyboard->dismiss();
        keyboard->open(focused);
    }
    return true;
}

void TvFocusRoot::scheduleLift()
{
    if (liftPending_ || !window_) return;
    liftPending_ = true;
    // After the next frame, when the focused field has its place.
    tvAfterNextFrame(window_, this, [this] {
        liftPending_ = false;
        updateLift();
    });
}

void TvFocusRoot::updateLift()
{
    if (!window_) return;
    qreal target = 0;
    QQuickItem* focused = window_->activeFocusItem();
    if (TvKeyboard::instance()->floating() && TvKeyboard::isTextField(focused) && height() > 0 &&
        focused->height() > 0) {
        // The field's place without the lift already applied to it.
        const qreal bottom = focused->mapRectToItem(this, QRectF(0, 0, focused->width(), focused->height())).bottom();
        target = liftFor(height(), bottom + lift_);
    }
    if (std::abs(target - lift_) > 0.5) setLift(target);
}
