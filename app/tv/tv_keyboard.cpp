/*
 * Takes a keyboard session from the request to open it until it closes. open() takes the focus off
 * the field, gives it back after a frame and starts the show timer, whose expiry leads through
 * showInput() to the panel. Meanwhile the watch timer polls a probe, and both the watch and the
 * window's focus signal can end the session through closed(). Pressed keys go from the layout
 * through perform() to sendKey(), which sends them to the window as key events. install() has to
 * run before open() does anything.
 */
#include "app/tv/tv_keyboard.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQmlEngine>
#include <QQuickWindow>

#include "app/tv/tv_focus_ring.h"

#include <memory>

// The frame signal and a 100 ms timer share one flag, so whichever comes first runs the action and
// the other does nothing. Destroying `context` cancels both.
void tvAfterNextFrame(QQuickWindow* window, QObject* context, std::function<void()> action)
{
    auto done = std::make_shared<bool>(false);
    auto once = [done, action = std::move(action)] {
        if (*done) return;
        *done = true;
        action();
    };
    if (window) {
        // frameSwapped can come from the render thread, so the queued connection moves the action
        // to the thread of `context`.
        QObject::connect(window, &QQuickWindow::frameSwapped, context, once,
                         static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
        // An idle window draws nothing by itself, so a frame is asked for.
        window->update();
    }
    QTimer::singleShot(100, context, once);
}

TvKeyboard::TvKeyboard(QObject* parent) : QObject(parent)
{
    watchTimer_.setInterval(watchIntervalMs);
    connect(&watchTimer_, &QTimer::timeout, this, &TvKeyboard::watchTick);
    showTimer_.setSingleShot(true);
    showTimer_.setInterval(showDelayMs);
    connect(&showTimer_, &QTimer::timeout, this, &TvKeyboard::showTick);
    // The program's own panel answers for itself.
    visibleProbe_ = [this]() -> std::optional<bool> { return panelShown_; };
    insetProbe_ = [] { return false; };
}

TvKeyboard* TvKeyboard::instance()
{
    static TvKeyboard* keyboard = [] {
        auto* created = new TvKeyboard(QCoreApplication::instance());
        // The application owns the object as its parent, so the QML engine must not delete it.
        QQmlEngine::setObjectOwnership(created, QQmlEngine::CppOwnership);
        return created;
    }();
    return keyboard;
}

TvKeyboard* TvKeyboard::create(QQmlEngine*, QJSEngine*)
{
    return instance();
}

void TvKeyboard::install()
{
    if (installed_) return;
    installed_ = true;
    silent_ = true;
}

bool TvKeyboard::isTextField(const QQuickItem* node)
{
    return node && tvIsTextField(node);
}

bool TvKeyboard::keyboardVisible() const
{
    return insetProbe_ && insetProbe_();
}

void TvKeyboard::setLanguage(const QString& language)
{
    if (language_ == language) return;
    language_ = language;
    emit languageChanged();
    // A shown panel starts again on its first page; a hidden one takes the language at the next
    // showInput().
    if (panelShown_) configureFor(field_);
}

void TvKeyboard::followWindow(QQuickWindow* window)
{
    if (window_ == window) return;
    disconnect(focusConnection_);
    window_ = window;
    if (window)
        focusConnection_ = connect(window, &QQuickWindow::activeFocusItemChanged, this, &TvKeyboard::onFocusChanged);
}

void TvKeyboard::open(QQuickItem* node)
{
    if (!installed_ || !node) return;
    open_ = true;
    // The platform's own control again: a show request is served.
    silent_ = false;
    startWatch();
    // Set before the focus is taken away: onFocusChanged() would otherwise find no text field
    // focused and close the keyboard at once.
    opening_ = true;
    field_ = node;
    followWindow(node->window());
    // The field's input connection starts over when it gets the focus back.
    node->setFocus(false);
    QPointer<QQuickItem> guarded(node);
    tvAfterNextFrame(node->window(), this, [this, guarded] {
        if (guarded) guarded->forceActiveFocus(Qt::OtherFocusReason);
        opening_ = false;
        // A dismiss() during the wait has cleared open_, so the timer then expires without showing
        // anything.
        showTimer_.start();
    });
}

void TvKeyboard::showTick()
{
    if (open_ && field_ && field_->hasActiveFocus()) showInput();
}

void TvKeyboard::onFocusChanged()
{
    if (!open_ || opening_ || !window_) return;
    QQuickItem* focused = window_->activeFocusItem();
    if (isTextField(focused)) {
        // Another field: the panel stays and takes that field's pages.
        if (field_ != focused) {
            field_ = focused;
            if (panelShown_) configureFor(focused);
        }
        return;
    }
    closed();
    hideInput();
}

void TvKeyboard::startWatch()
{
    watchTimer_.stop();
    misses_ = 0;
    watchTimer_.start();
}

// Closes a keyboard that has been seen at the third false answer in a row, about 750 ms at 250 ms
// a poll. Before the panel first shows, misses may reach 3 without closing anything, because
// seenVisible_ is still false. A true or empty answer sets the count back to 0.
void TvKeyboard::watchTick()
{
    std::optional<bool> answer;
    try {
        if (visibleProbe_) answer = visibleProbe_();
    } catch (...) {
        // A probe that fails answers nothing.
        answer.reset();
    }
    if (!open_) return;
    if (!answer) {
        // No answer: the view insets tell, else what was seen last.
        if (keyboardVisible())
            answer = true;
        else if (seenVisible_)
            answer = false;
    }
    if (answer == false) {
        ++misses_;
        // A keyboard that is still coming up, or hides for a moment, is not gone.
        if (misses_ < missesToClose) return;
    } else {
        misses_ = 0;
    }
    answer_ = answer;
    if (answer == true) seenVisible_ = true;
    setFloating(answer == true && !keyboardVisible());
    if (answer == false && seenVisible_) closed();
}

void TvKeyboard::closed()
{
    watchTimer_.stop();
    showTimer_.stop();
    answer_.reset();
    seenVisible_ = false;
    misses_ = 0;
    open_ = false;
    opening_ = false;
    setFloating(false);
    silent_ = true;
    setPanelShown(false);
}

void TvKeyboard::setFloating(bool floating)
{
    if (floating_ == floating) return;
    floating_ = floating;
    emit floatingChanged();
}

void TvKeyboard::setPanelShown(bool shown)
{
    if (panelShown_ == shown) return;
    panelShown_ = shown;
    emit panelShownChanged();
}

void TvKeyboard::showInput()
{
    if (silent_) return;
    configureFor(field_);
    setPanelShown(true);
}

void TvKeyboard::hideInput()
{
    setPanelShown(false);
}

void TvKeyboard::dismiss()
{
    hideInput();
    closed();
}

void TvKeyboard::configureFor(QQuickItem* field)
{
    // No field, or one without the property, gives 0 and so the plain text pages.
    const int hints = field ? field->property("inputMethodHints").toInt() : 0;
    layout_.configure(TvKeyboardLayout::kindForHints(hints), language_);
}

void TvKeyboard::moveCursor(TvDirection direction)
{
    layout_.move(direction);
}

void TvKeyboard::pressCurrentKey()
{
    if (const std::optional<TvKey> key = layout_.press()) perform(*key);
}

// setCursor() clamps indexes outside the layout, so the nearest key is pressed, and the remote's
// cursor moves along with the pointer.
void TvKeyboard::pressKeyAt(int row, int column)
{
    if (!panelShown_) return;
    layout_.setCursor(row, column);
    pressCurrentKey();
}

void TvKeyboard::perform(const TvKey& key)
{
    switch (key.action) {
    case TvKeyAction::insert:
    case TvKeyAction::space: sendKey(Qt::Key_unknown, key.value); break;
    case TvKeyAction::backspace: sendKey(Qt::Key_Backspace, {}); break;
    case TvKeyAction::left: sendKey(Qt::Key_Left, {}); break;
    case TvKeyAction::right: sendKey(Qt::Key_Right, {}); break;
    // A handler of Return may delete this object, so it is checked before dismiss().
    case TvKeyAction::done: {
        // The field's own Enter: it submits where the field does.
        QPointer<TvKeyboard> self(this);
        sendKey(Qt::Key_Return, QStringLiteral("\r"));
        if (self) dismiss();
        break;
    }
    // Both were carried out inside press(), which returns no key for them.
    case TvKeyAction::shift:
    case TvKeyAction::page: break;
    }
}

void TvKeyboard::sendKey(int key, const QString& text)
{
    // Through the window to the focused field, as a hardware key would go: its validator,
    // maximum length and key handlers apply.
    QQuickWindow* window = field_ ? field_->window() : window_.data();
    if (!window || !isTextField(window->activeFocusItem())) return;
    // A counter rather than a flag: if a handler sends another key meanwhile, typing() stays true
    // until the outer one is done.
    ++typing_;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(window, &release);
    --typing_;
}
