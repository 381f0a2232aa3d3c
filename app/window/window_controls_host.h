#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include "app/window/window_frame_scope.h"

// Wraps a screen header that shows the caption buttons itself. While the host is visible under
// a WindowFrameScope it counts as one host, so the title bar hides; a covered or removed host
// gives its count back. Changes land one frame later, so a page that is only passing through
// never makes the title bar blink.
class WindowControlsHost : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(WindowFrameScope* scope READ scope NOTIFY scopeChanged)

public:
    explicit WindowControlsHost(QQuickItem* parent = nullptr);
    ~WindowControlsHost() override;

    WindowFrameScope* scope() const { return m_held; }

signals:
    void scopeChanged();

protected:
    void componentComplete() override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    void reconsider();
    void hold(WindowFrameScope* scope);
    void release();
    void afterFrame(std::function<void()> action);

    QPointer<WindowFrameScope> m_held;
    bool m_counted = false;
};
