#include "app/window/window_controls_host.h"

#include <QQuickWindow>
#include <QTimer>

WindowControlsHost::WindowControlsHost(QQuickItem* parent) : QQuickItem(parent) {}

WindowControlsHost::~WindowControlsHost()
{
    release();
}

void WindowControlsHost::componentComplete()
{
    QQuickItem::componentComplete();
    // The program installs its own frame once the window exists, after the first screens were
    // built: look again then, once the frame's scope has followed.
    connect(WindowFrames::instance(), &WindowFrames::currentChanged, this,
            [this] { QTimer::singleShot(0, this, &WindowControlsHost::reconsider); });
    reconsider();
}

void WindowControlsHost::itemChange(ItemChange change, const ItemChangeData& value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemVisibleHasChanged || change == ItemParentHasChanged || change == ItemSceneChange) {
        if (isComponentComplete()) reconsider();
    }
}

void WindowControlsHost::reconsider()
{
    hold(isVisible() && window() ? WindowFrameScope::maybeOf(this) : nullptr);
}

void WindowControlsHost::hold(WindowFrameScope* scope)
{
    if (m_held == scope) return;
    release();
    m_held = scope;
    if (scope) {
        QPointer<WindowControlsHost> self(this);
        QPointer<WindowFrameScope> held(scope);
        afterFrame([self, held] {
            if (!self || !held || self->m_held != held || self->m_counted) return;
            self->m_counted = true;
            held->addHost();
        });
    }
    emit scopeChanged();
}

void WindowControlsHost::release()
{
    // Only a count this host really added is given back, so a host that came and went within
    // one frame never takes another host's count away.
    QPointer<WindowFrameScope> released = std::exchange(m_held, nullptr);
    if (!std::exchange(m_counted, false) || !released) return;
    afterFrame([released] {
        if (released) released->removeHost();
    });
}

void WindowControlsHost::afterFrame(std::function<void()> action)
{
    // The host may be gone by then: the action carries its own guards.
    QTimer::singleShot(0, std::move(action));
    if (QQuickWindow* w = window()) w->update();
}
