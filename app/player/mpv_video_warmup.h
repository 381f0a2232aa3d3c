#pragma once

#include <QCoro/QCoroTask>
#include <QPointer>

#include <chrono>

#include "app/player/mpv_player.h"

class QQuickWindow;

// A process's first picture through libmpv costs far more than any later one: libmpv's video
// output and the OpenGL driver's shader compiler start up, and the driver compiles the video's
// shaders (or reads them from its disk cache). The warm-up pays that while the program is idle:
// an instance of its own plays the first frame of a generated clip of the usual picture format
// (8-bit 4:2:0) into a small framebuffer, on a thread and an OpenGL context of its own (of the
// window's format) that the window never waits for. A software driver also generates drawing
// code per context, so a second instance then draws that frame once in the window's own
// context, in steps of a few milliseconds between the window's frames while it draws none.
// Nothing of it shows.
class MpvVideoWarmup {
public:
    // Warms the window once, unless it draws without OpenGL; the instance gets these options,
    // with its own video, sound and cache ones after them.
    static void start(QQuickWindow* window, MpvPlayer::Options options,
                      std::chrono::milliseconds windowBudget = std::chrono::milliseconds(25));
    // The warm-up itself: whether a picture was drawn. It stops at its next step once a play
    // starts (the play's own first picture then pays), and never runs twice for one window. It
    // draws in the window's context only when its own draw took at most `windowBudget`: the
    // window's costs about as much, less the shader compiler's start (a driver cache still empty
    // makes both long; the first play then pays, and fills the cache for the next start).
    static QCoro::Task<bool> run(QPointer<QQuickWindow> window, MpvPlayer::Options options,
                                 std::chrono::milliseconds windowBudget = std::chrono::milliseconds(25));
    // A play is opening: a warm-up still running stops.
    static void playStarted();
    // Whether a warm-up has done its work for the window: drawn its picture (in the window's
    // context too, unless that was left to the first play).
    static bool warmed(const QQuickWindow* window);
    // The longest a window's render thread has spent on one step of a warm-up in this process:
    // the longest any frame of the window could have waited for it.
    static std::chrono::microseconds longestWindowStep();
};
