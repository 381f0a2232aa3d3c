#include "app/window/keyboard_focus_ring.h"

#include "app/window/focus_reveal.h"

#include <QKeyEvent>
#include <QQuickWindow>

namespace {

bool keyboardRingMovesFocus(int key)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

bool keyboardRingIsTextField(const QQuickItem* item)
{
    for (; item; item = item->parentItem()) {
        if (item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit")) return true;
    }
    return false;
}

} // namespace

KeyboardFocusRing::KeyboardFocusRing(QQuickItem* parent) : QQuickItem(parent)
{
    // Never in the way of the pointer or the focus.
    setAcceptedMouseButtons(Qt::NoButton);
    setFlag(ItemIsFocusScope, false);
}

void KeyboardFocusRing::setActive(bool active)
{
    if (active == active_) return;
    active_ = active;
    refresh();
}

bool KeyboardFocusRing::drawsOwnRing(const QQuickItem* item)
{
    if (!item) return false;
    for (const QQuickItem* child : item->childItems()) {
        if (child->objectName() == QLatin1String("focus-ring") && child->isVisible()) return true;
    }
    return false;
}

void KeyboardFocusRing::itemChange(ItemChange change, const ItemChangeData& data)
{
    QQuickItem::itemChange(change, data);
    if (change == ItemSceneChange) follow(data.window);
}

void KeyboardFocusRing::follow(QQuickWindow* window)
{
    if (window_) {
        window_->removeEventFilter(this);
        disconnect(window_, nullptr, this, nullptr);
    }
    window_ = window;
    if (window_) {
        window_->installEventFilter(this);
        connect(window_, &QQuickWindow::activeFocusItemChanged, this, &KeyboardFocusRing::refresh);
        // The focused control moves with its page as it scrolls: the ring follows each frame.
        connect(window_, &QQuickWindow::afterAnimating, this, &KeyboardFocusRing::refresh);
        // A smaller window can leave it out of its scroller's view: it is scrolled back in.
        for (auto resized : {&QWindow::widthChanged, &QWindow::heightChanged})
            connect(window_, resized, this, [this] {
                revealFrames_ = 3;
                refresh();
            });
    }
    refresh();
}

bool KeyboardFocusRing::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_) return false;
    switch (event->type()) {
    case QEvent::KeyPress:
        if (!keyboard_ && keyboardRingMovesFocus(static_cast<QKeyEvent*>(event)->key())) {
            keyboard_ = true;
            refresh();
        }
        break;
    case QEvent::MouseButtonPress:
    case QEvent::TouchBegin:
        if (keyboard_) {
            keyboard_ = false;
            refresh();
        }
        break;
    default:
        break;
    }
    return false;
}

void KeyboardFocusRing::refresh()
{
    QQuickItem* focused = window_ ? window_->activeFocusItem() : nullptr;
    // A control knows whether the keyboard gave it the focus (Tab, or a dialog's default given
    // as if by Tab); other items go by the last input.
    const QVariant visualFocus = focused ? focused->property("visualFocus") : QVariant();
    const bool byKeyboard = keyboard_ || (visualFocus.isValid() && visualFocus.toBool());
    // What the keyboard focuses is scrolled into view, again on the next frames while its list
    // lays out; afterwards the user may scroll it away.
    if (focused != revealed_) {
        revealed_ = focused;
        revealFrames_ = 3;
    }
    if (revealFrames_ > 0) {
        --revealFrames_;
        if (active_ && byKeyboard && focused && focused != window_->contentItem()) revealInScrollers(focused);
    }
    bool shown = active_ && byKeyboard && focused && focused != window_->contentItem() && focused->isVisible() &&
                 focused->width() > 0 && focused->height() > 0 && !keyboardRingIsTextField(focused) &&
                 !drawsOwnRing(focused);
    QRectF rect;
    if (shown) {
        rect = focused->mapRectToItem(this, QRectF(0, 0, focused->width(), focused->height()))
                   .adjusted(-outset, -outset, outset, outset);
        // A whole page holding the focus has no ring to show.
        shown = width() <= 0 || height() <= 0 || rect.width() < width() * 0.95 || rect.height() < height() * 0.95;
    }
    if (shown == visible_ && (!shown || (rect == rect_ && focused == target_))) return;
    visible_ = shown;
    rect_ = shown ? rect : QRectF();
    target_ = shown ? focused : nullptr;
    emit changed();
}
