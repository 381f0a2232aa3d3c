/*
 * Filters the window's key events and answers Enter or Return with a synthetic Space sent to the
 * same window. The press and release halves are tied by pressed_, set only when the Space press
 * was accepted.
 */
#include "app/window/button_enter_keys.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>

namespace {

bool buttonEnterKeyPressed(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

// Buttons of the toolkit (plain, tool, check, radio, delegates, chips and tabs alike).
bool buttonEnterTakes(const QQuickItem* item)
{
    return item && item->inherits("QQuickAbstractButton") && item->isEnabled() && item->isVisible();
}

} // namespace

ButtonEnterKeys::ButtonEnterKeys(QQuickWindow* window, std::function<bool()> active)
    : QObject(window), window_(window), active_(std::move(active))
{
    window_->installEventFilter(this);
}

bool ButtonEnterKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_ || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Keypad Enter carries KeypadModifier, so that one is ignored; Enter with Ctrl, Shift or Alt
    // passes through. The synthetic Space events come back through this filter and leave here too.
    if (!buttonEnterKeyPressed(key->key()) || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;

    if (event->type() == QEvent::KeyRelease) {
        if (!pressed_ || key->isAutoRepeat()) return false;
        QQuickItem* button = pressed_;
        pressed_.clear();
        // Only while the button still holds the focus: it ends its own press otherwise.
        if (window_->activeFocusItem() == button) {
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
            release.ignore();
            QCoreApplication::sendEvent(window_, &release);
        }
        return true;
    }
    // A held key presses once: repeats are swallowed while a button is pressed this way and passed
    // on otherwise.
    if (key->isAutoRepeat()) return pressed_ != nullptr;
    if (active_ && !active_()) return false;
    QQuickItem* focused = window_->activeFocusItem();
    if (!buttonEnterTakes(focused)) return false;
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
    // Events start out accepted, so the flag is cleared for isAccepted to tell whether the press
    // was taken.
    press.ignore();
    QCoreApplication::sendEvent(window_, &press);
    if (!press.isAccepted()) return false;
    pressed_ = focused;
    return true;
}
