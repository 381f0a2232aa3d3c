#pragma once

#include <QImage>
#include <QList>
#include <QMutex>
#include <QPointer>
#include <QQuickItem>

#include <atomic>
#include <functional>
#include <memory>

struct mpv_handle;
struct mpv_render_context;

// The picture of one libmpv instance for the views that show it. libmpv has one render context
// per instance: the first view that draws makes it (on its render thread, where the OpenGL
// context is current) and owns it; the other views of the window (same OpenGL context) draw on
// it too, and when the owner goes one of them takes it over. Freeing it while a stream plays
// makes libmpv rebuild its video output at once, which fails without a context: the video track
// is dropped, and without a sound output the whole stream ends in error. It is freed on the
// render thread by the last of them, and always before the instance goes. Once released, no
// view makes one again.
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

    // Render thread, OpenGL current. Makes the context for `owner` when there is none, then
    // draws the current frame into the framebuffer. False when nothing was drawn (released, or
    // a context of the other kind); a release request is carried out here. `newFrame`, when
    // given, tells whether libmpv had a new frame for this draw.
    bool renderGl(const void* owner, ProcAddress procAddress, int framebuffer, int width, int height,
                  bool* newFrame = nullptr);
    // The OpenGL functions of the context current on the calling thread.
    static void* currentContextProcAddress(void* context, const char* name);
    // The software path: draws into an RGBX8888 image of any size, padding bytes opaque.
    bool renderSoftware(const void* owner, QImage& image);
    // Frees the context if `owner` made it. Render thread for OpenGL (the renderer's end).
    void freeContext(const void* owner);

    // UI thread: no more drawing. `whenFreed` runs (on the UI thread) once no context is left,
    // at once when there is none. Neither waits for a view drawing on the render thread: that
    // view frees the context when it is done.
    void release();
    void whenFreed(std::function<void()> done);
    bool isFreed() const;

private:
    explicit MpvVideoOutput(mpv_handle* handle) : handle_(handle) {}
    static void onUpdate(void* context);
    void repaintViews();
    void freeLocked();
    void postToUi(std::function<void(MpvVideoOutput&)> call);

    mutable QMutex mutex_;
    mpv_handle* handle_;
    mpv_render_context* context_ = nullptr;
    const void* owner_ = nullptr;
    const void* glContext_ = nullptr; // the OpenGL context current when it was made
    // The views that have drawn from the context and still exist; one of them takes it over
    // when its owner goes.
    QList<const void*> drawers_;
    bool software_ = false;
    // Set by the UI thread without the lock (a view may be drawing); read under it.
    std::atomic<bool> released_ = false;
    std::atomic<bool> repaintQueued_ = false;

    // UI thread only.
    std::function<void()> attached_;
    QList<QPointer<QQuickItem>> views_;
    QList<std::function<void()>> whenFreed_;
};
