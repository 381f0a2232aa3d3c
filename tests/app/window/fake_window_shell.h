#pragma once

#include <QStringList>

#include "app/platform/window_shell.h"

// A window shell that records what the frame asks of it. Maximize and fullscreen changes report
// their events like a window manager would; `restoreDelayPolls` keeps the window "maximized" for
// that many questions after an unmaximize.
class FakeWindowShell : public WindowShell {
public:
    QStringList calls;
    bool maximized = false;
    bool fullscreen = false;
    int restoreDelayPolls = 0;
    bool failFullscreen = false;

    void prepareAndShow(const QString& title) override { calls << "show " + title; }
    bool isMaximized() const override
    {
        auto* self = const_cast<FakeWindowShell*>(this);
        if (self->pendingRestore > 0 && --self->pendingRestore == 0) {
            self->maximized = false;
            emit self->windowEvent(Event::unmaximized);
        }
        return maximized;
    }
    void maximize() override
    {
        calls << "maximize";
        maximized = true;
        emit windowEvent(Event::maximized);
    }
    void unmaximize() override
    {
        calls << "unmaximize";
        if (restoreDelayPolls > 0) {
            pendingRestore = restoreDelayPolls;
            return;
        }
        maximized = false;
        emit windowEvent(Event::unmaximized);
    }
    void minimize() override { calls << "minimize"; }
    void close() override { calls << "close"; }
    void setFullscreen(bool value) override
    {
        if (failFullscreen) throw std::runtime_error("refused");
        calls << (value ? "fullscreen on" : "fullscreen off");
        fullscreen = value;
    }
    void startDragging() override { calls << "drag"; }
    void startResizing(Qt::Edges edges) override { calls << QStringLiteral("resize %1").arg(int(edges)); }

private:
    int pendingRestore = 0;
};
