/*
 * Turns tooltips off while a window is being resized and passes its presses and focus moves on to
 * them. A ResizeSafeTooltips item attaches itself to the window it sits in and reports to the
 * shared TooltipSwitch, whose signals and counters reach the tooltips. Each size change restarts
 * one timer, and its expiry allows tooltips again.
 */
#include "app/window/resize_safe_tooltips.h"

#include <QQmlEngine>
#include <QQuickWindow>

#include "app/window/popup_layers.h"
#include "app/window/tooltip_switch.h"

TooltipSwitch* TooltipSwitch::instance()
{
    static TooltipSwitch* tooltips = new TooltipSwitch;
    return tooltips;
}

TooltipSwitch* TooltipSwitch::create(QQmlEngine*, QJSEngine*)
{
    // Without C++ ownership the QML engine could delete an object that instance() goes on handing
    // out.
    QQmlEngine::setObjectOwnership(instance(), QQmlEngine::CppOwnership);
    return instance();
}

bool TooltipSwitch::covered(QQuickItem* control)
{
    QQuickItem* top = control ? topPopupItem(control->window(), true) : nullptr;
    // A control inside the dialog, or the dialog's own item, is not covered; with a null control
    // or no modal popup the answer is false.
    return top && top != control && !top->isAncestorOf(control);
}

void TooltipSwitch::setAllowed(bool allowed)
{
    if (m_allowed == allowed) return;
    m_allowed = allowed;
    emit allowedChanged();
}

ResizeSafeTooltips::ResizeSafeTooltips(QQuickItem* parent) : QQuickItem(parent) {}

ResizeSafeTooltips::~ResizeSafeTooltips()
{
    // The pending timer goes away with this item, so tooltips would stay off if it were destroyed
    // during a quiet period.
    if (m_hidden) TooltipSwitch::instance()->setAllowed(true);
}

void ResizeSafeTooltips::setQuietMs(int ms)
{
    if (m_quietMs == ms) return;
    m_quietMs = ms;
    emit quietMsChanged();
}

void ResizeSafeTooltips::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange) watch(value.window);
}

void ResizeSafeTooltips::componentComplete()
{
    QQuickItem::componentComplete();
    watch(window());
}

void ResizeSafeTooltips::watch(QQuickWindow* window)
{
    // Both itemChange and componentComplete lead here; this check keeps the same window from being
    // connected twice.
    if (window == m_window) return;
    if (m_window) {
        disconnect(m_window, nullptr, this, nullptr);
        // The focus connection has the switch as its receiver, so disconnecting from this item
        // does not remove it.
        disconnect(m_window, nullptr, TooltipSwitch::instance(), nullptr);
        m_window->removeEventFilter(this);
    }
    m_window = window;
    if (!window) return;
    connect(window, &QWindow::widthChanged, this, &ResizeSafeTooltips::onResize);
    connect(window, &QWindow::heightChanged, this, &ResizeSafeTooltips::onResize);
    connect(window, &QQuickWindow::activeFocusItemChanged, TooltipSwitch::instance(),
            &TooltipSwitch::notifyLayersChanged);
    window->installEventFilter(this);
}

bool ResizeSafeTooltips::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin))
        TooltipSwitch::instance()->notifyPressed();
    return QQuickItem::eventFilter(watched, event);
}

void ResizeSafeTooltips::onResize()
{
    // Each resize starts the quiet period again.
    m_quiet = m_clock->once(std::chrono::milliseconds(m_quietMs), [this] { onQuiet(); });
    // Only the first resize of a burst flips the switch. With 400 ms, resizes at 0 and 300 ms
    // bring tooltips back at about 700 ms.
    if (m_hidden) return;
    m_hidden = true;
    TooltipSwitch::instance()->setAllowed(false);
}

void ResizeSafeTooltips::onQuiet()
{
    m_quiet.reset();
    m_hidden = false;
    TooltipSwitch::instance()->setAllowed(true);
}
