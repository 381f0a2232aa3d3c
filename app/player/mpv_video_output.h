#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>

#include <atomic>
#include <functional>
#include <memory>

struct mpv_handle;
struct mpv_render_context;

// The picture of one libmpv instance for the views that show it. libmpv has one render context
// per instance: the first view that draws makes it (on its render thread, where the OpenGL
// context is current); the other views of the window (same OpenGL context) draw on it too. It
// outlives the views: freeing it while libmpv's video output runs makes libmpv tear that output
// down at once and wait for it (up to 0.2 s for a frame nobody draws), and while a stream plays
// the video track is dropped. It is freed once released and libmpv's video output has ended (at
// once then), on the render thread of the window it was made in, or when that window's graphics
// go; always before the instance goes. Once released, no view makes one again.
class MpvVideoOutput : public std::enable_shared_from_this<MpvVideoOutput> {
public:
    using ProcAddress = void* (*)(void* context, const char* name);

    static std::shared_ptr<MpvVideoOutput> make(mpv_handle* handle);
    ~MpvVideoOutput();
    MpvVideoOutput(const MpvVideoOutput&) = delete;
    MpvVideoOutput& operator=(const MpvVideoOutput&) = delete;

    // UI thread. Called each time a view has made the render context: the engine switches
    // video on then.
    void setAttachedHandler(std::function<void()> handler);
    // UI thread. Views that repaint on every new frame.
    void addView(QQuickItem* view);
    void removeView(QQuickItem* view);
    // UI thread. Whether a view shows this output (and will make its render context).
    bool hasViews() const;
    // UI thread. Whether libmpv runs a video output of the render API (its "current-vo" is
    // "libmpv"): one may draw into the render context at any moment.
    void setVideoRunning(bool running);

    // Render thread, during the scene graph's sync: the window whose OpenGL context the views
    // draw in. Its render thread frees the context, at the latest when its graphics go.
    void setWindow(QQuickWindow* window);
    // Render thread, OpenGL current. Makes the context for `owner` when there is none, then
    // draws the current frame into the framebuffer; it never waits for the frame's time (the
    // frame comes when it is due). False when nothing was drawn (released, or a context of the
    // other kind). `newFrame`, when given, tells whether libmpv had a new frame for this draw.
    bool renderGl(const void* owner, ProcAddress procAddress, int framebuffer, int width, int height,
                  bool* newFrame = nullptr);
    // The OpenGL functions of the context current on the calling thread.
    static void* currentContextProcAddress(void* context, const char* name);
    // The software path: draws into an RGBX8888 image of any size, padding bytes opaque.
    bool renderSoftware(const void* owner, QImage& image);
    // A view no longer draws (render thread for OpenGL). The context stays for the others and
    // is freed as the class says.
    void forgetView(const void* owner);
    // Frees the context now if `owner` made it, waiting for libmpv's video output to end: for an
    // owner of the instance too, which paused it first. Render thread for OpenGL.
    void freeContext(const void* owner);

    // UI thread: no more drawing; the context is freed as soon as libmpv's video output has
    // ended. `whenFreed` runs (on the UI thread) once no context is left, at once when there is
    // none. Neither waits for a view drawing on the render thread.
    void release();
    void whenFreed(std::function<void()> done);
    bool isFreed() const;

private:
    explicit MpvVideoOutput(mpv_handle* handle) : handle_(handle) {}
    static void onUpdate(void* context);
    void repaintViews();
    // UI thread: frees the context, or has its window's render thread free it, once released
    // and libmpv's video output has ended.
    void freeWhenDone();
    // Render thread of the context's window, OpenGL current.
    void freeInWindow(bool evenWhileVideoRuns);
    bool mayFreeLocked() const { return released_ && !videoRunning_; }
    void freeLocked();
    void postToUi(std::function<void(MpvVideoOutput&)> call);

    mutable QMutex mutex_;
    mpv_handle* handle_;
    mpv_render_context* context_ = nullptr;
    const void* owner_ = nullptr;
    const void* glContext_ = nullptr; // the OpenGL context current when it was made
    // The views that have drawn from the context and still exist.
    QList<const void*> drawers_;
    bool software_ = false;
    // The window whose OpenGL context the views draw in, and its graphics' end.
    QPointer<QQuickWindow> window_;
    QMetaObject::Connection windowGone_;
    // Set by the UI thread without the lock (a view may be drawing); read under it.
    std::atomic<bool> released_ = false;
    std::atomic<bool> videoRunning_ = false;
    std::atomic<bool> repaintQueued_ = false;

    // UI thread only.
    std::function<void()> attached_;
    QList<QPointer<QQuickItem>> views_;
    QList<std::function<void()>> whenFreed_;
    bool freeQueued_ = false;
};
