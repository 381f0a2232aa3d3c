#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include "app/player/mpv_player.h"

class QQuickWindow;

// A window's first picture through libmpv costs its render thread far more than any later one:
// the OpenGL driver builds the video's shader programs for that window's context, and the
// thread's heap grows for the frames. The warm-up pays that while the program is idle: an
// instance of its own plays a few generated frames of the usual picture format (8-bit 4:2:0)
// into a small framebuffer on the window's render thread, then ends. Nothing of it shows.
class MpvVideoWarmup {
public:
    // Warms the window once, unless it draws without OpenGL; the instance gets these options,
    // with its own video, sound and cache ones after them.
    static void start(QQuickWindow* window, MpvPlayer::Options options);
    // The warm-up itself: whether a picture was drawn. It stops at its next step once a play
    // starts (the play's own first picture then pays), and never runs twice for one window.
    static QCoro::Task<bool> run(QPointer<QQuickWindow> window, MpvPlayer::Options options);
    // A play is opening: a warm-up still running stops.
    static void playStarted();
};
