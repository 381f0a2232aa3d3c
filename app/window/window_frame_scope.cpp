/*
 * Holds the frame, version label and host count that screens share, signalling real changes only,
 * and finds the scope that applies to an item.
 */
#include "app/window/window_frame_scope.h"

#include <QQuickItem>

void WindowFrameScope::setFrame(WindowFrame* frame)
{
    if (m_frame == frame) return;
    m_frame = frame;
    emit frameChanged();
}

void WindowFrameScope::setVersionLabel(const QString& label)
{
    if (m_versionLabel == label) return;
    m_versionLabel = label;
    emit versionLabelChanged();
}

void WindowFrameScope::addHost()
{
    ++m_controlsHosts;
    emit controlsHostsChanged();
}

void WindowFrameScope::removeHost()
{
    if (m_controlsHosts == 0) return;
    --m_controlsHosts;
    emit controlsHostsChanged();
}

WindowFrameScope* WindowFrameScope::maybeOf(const QQuickItem* item)
{
    for (const QQuickItem* at = item ? item->parentItem() : nullptr; at; at = at->parentItem()) {
        // A missing property or one of another type casts to null, so the search goes on upwards.
        // The item's own property is not looked at.
        if (auto* scope = qvariant_cast<WindowFrameScope*>(at->property("frameScope"))) return scope;
    }
    return nullptr;
}
