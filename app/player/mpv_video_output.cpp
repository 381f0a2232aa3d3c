#include "app/player/mpv_video_output.h"

#include <QCoreApplication>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QRunnable>
#include <QTimer>

#include <mpv/render.h>
#include <mpv/render_gl.h>

namespace {

// libmpv turns dithering off in the OpenGL context it draws in and leaves it off, while the
// scene graph draws with it on, as OpenGL starts. Left off, every one of the window's own
// draws would change state: a software driver then generates all its drawing code again, a
// stall of tens to hundreds of milliseconds. Each side gets the state it expects.
class MpvDitherKept {
public:
    MpvDitherKept() : functions_(QOpenGLContext::currentContext()->functions())
    {
        dither_ = functions_->glIsEnabled(GL_DITHER);
        if (dither_) functions_->glDisable(GL_DITHER);
    }
    ~MpvDitherKept()
    {
        if (dither_) functions_->glEnable(GL_DITHER);
    }
    MpvDitherKept(const MpvDitherKept&) = delete;
    MpvDitherKept& operator=(const MpvDitherKept&) = delete;

private:
    QOpenGLFunctions* functions_;
    bool dither_ = false;
};

// Runs a step on a window's render thread, with its OpenGL context current, and then tells the
// UI thread it ran.
class MpvWindowStep : public QRunnable {
public:
    MpvWindowStep(std::function<void()> step, std::function<void()> ran) : step_(std::move(step)), ran_(std::move(ran))
    {
    }
    void run() override
    {
        step_();
        QMetaObject::invokeMethod(QCoreApplication::instance(), ran_, Qt::QueuedConnection);
    }

private:
    std::function<void()> step_;
    std::function<void()> ran_;
};

} // namespace

std::shared_ptr<MpvVideoOutput> MpvVideoOutput::make(mpv_handle* handle)
{
    return std::shared_ptr<MpvVideoOutput>(new MpvVideoOutput(handle));
}

MpvVideoOutput::~MpvVideoOutput()
{
    // Owners free the context before they let go of the output; this is the last resort.
    QMutexLocker lock(&mutex_);
    QObject::disconnect(windowGone_);
    freeLocked();
}

void MpvVideoOutput::setAttachedHandler(std::function<void()> handler)
{
    attached_ = std::move(handler);
}

void MpvVideoOutput::addView(QQuickItem* view)
{
    views_.removeAll(nullptr);
    if (!views_.contains(view)) views_.append(view);
}

bool MpvVideoOutput::hasViews() const
{
    for (const QPointer<QQuickItem>& view : views_)
        if (view) return true;
    return false;
}

void MpvVideoOutput::removeView(QQuickItem* view)
{
    views_.removeAll(view);
    views_.removeAll(nullptr);
}

void MpvVideoOutput::setVideoRunning(bool running)
{
    videoRunning_ = running;
    if (!running) freeWhenDone();
}

void MpvVideoOutput::setWindow(QQuickWindow* window)
{
    QMutexLocker lock(&mutex_);
    // A context belongs to the window it was made in.
    if (!window || window_ == window || (context_ && window_)) return;
    QObject::disconnect(windowGone_);
    window_ = window;
    // The window's OpenGL context is going (the window closes, or lets its graphics go): the
    // render context made in it goes first, whatever libmpv still does.
    windowGone_ = QObject::connect(
        window, &QQuickWindow::sceneGraphInvalidated, window,
        [weak = weak_from_this()] {
            if (const auto self = weak.lock()) self->freeInWindow(true);
        },
        Qt::DirectConnection);
}

void MpvVideoOutput::postToUi(std::function<void(MpvVideoOutput&)> call)
{
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak = weak_from_this(), call = std::move(call)] {
            if (const auto self = weak.lock()) call(*self);
        },
        Qt::QueuedConnection);
}

void MpvVideoOutput::onUpdate(void* context)
{
    // A libmpv thread: only queue the repaint, at most one at a time.
    auto* self = static_cast<MpvVideoOutput*>(context);
    if (self->repaintQueued_.exchange(true)) return;
    self->postToUi([](MpvVideoOutput& output) {
        output.repaintQueued_ = false;
        output.repaintViews();
    });
}

void MpvVideoOutput::repaintViews()
{
    views_.removeAll(nullptr);
    for (const QPointer<QQuickItem>& view : std::as_const(views_))
        view->update();
}

void* MpvVideoOutput::currentContextProcAddress(void*, const char* name)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    return context ? reinterpret_cast<void*>(context->getProcAddress(name)) : nullptr;
}

bool MpvVideoOutput::renderGl(const void* owner, ProcAddress procAddress, int framebuffer, int width,
                              int height, bool* newFrame)
{
    QMutexLocker lock(&mutex_);
    if (released_) {
        if (mayFreeLocked() && (owner_ == owner || drawers_.contains(owner)) &&
            QOpenGLContext::currentContext() == glContext_)
            freeLocked();
        return false;
    }
    // The context's objects live in the OpenGL context it was made in: views of another window
    // (another OpenGL context) cannot draw from it.
    const void* glContext = QOpenGLContext::currentContext();
    if (!glContext) return false;
    const MpvDitherKept dither;
    if (!context_ && handle_) {
        mpv_opengl_init_params init{procAddress, nullptr};
        int advanced = 0;
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_OPENGL)},
            {MPV_RENDER_PARAM_OPENGL_INIT_PARAMS, &init},
            {MPV_RENDER_PARAM_ADVANCED_CONTROL, &advanced},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_create(&context_, handle_, params) < 0) {
            context_ = nullptr;
            return false;
        }
        owner_ = owner;
        glContext_ = glContext;
        software_ = false;
        mpv_render_context_set_update_callback(context_, &MpvVideoOutput::onUpdate, this);
        postToUi([](MpvVideoOutput& output) {
            if (output.attached_) output.attached_();
        });
    }
    // Every view of the window draws on the one context (they share the window's OpenGL
    // context), so a view that takes the picture over needs no new one.
    if (!context_ || software_ || glContext != glContext_) return false;
    if (!drawers_.contains(owner)) drawers_.append(owner);
    if (!owner_) owner_ = owner;
    mpv_opengl_fbo target{framebuffer, width, height, 0};
    int flipY = 0;
    // libmpv hands a frame over when it is due (no "video-timing-offset"): waiting for its time
    // here would only hold the render thread, and the UI thread's next sync with it.
    int waitForTime = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_OPENGL_FBO, &target},
        {MPV_RENDER_PARAM_FLIP_Y, &flipY},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &waitForTime},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (newFrame) *newFrame = (mpv_render_context_update(context_) & MPV_RENDER_UPDATE_FRAME) != 0;
    return mpv_render_context_render(context_, params) >= 0;
}

bool MpvVideoOutput::renderSoftware(const void* owner, QImage& image)
{
    QMutexLocker lock(&mutex_);
    if (released_) {
        if (mayFreeLocked() && software_ && (owner_ == owner || drawers_.contains(owner))) freeLocked();
        return false;
    }
    if (image.isNull() || image.format() != QImage::Format_RGBX8888) return false;
    if (!context_ && handle_) {
        mpv_render_param params[] = {
            {MPV_RENDER_PARAM_API_TYPE, const_cast<char*>(MPV_RENDER_API_TYPE_SW)},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        if (mpv_render_context_create(&context_, handle_, params) < 0) {
            context_ = nullptr;
            return false;
        }
        owner_ = owner;
        glContext_ = nullptr;
        software_ = true;
        mpv_render_context_set_update_callback(context_, &MpvVideoOutput::onUpdate, this);
        postToUi([](MpvVideoOutput& output) {
            if (output.attached_) output.attached_();
        });
    }
    if (!context_ || !software_) return false;
    if (!drawers_.contains(owner)) drawers_.append(owner);
    if (!owner_) owner_ = owner;
    int size[2] = {image.width(), image.height()};
    size_t stride = size_t(image.bytesPerLine());
    int waitForTime = 0;
    mpv_render_param params[] = {
        {MPV_RENDER_PARAM_SW_SIZE, size},
        {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("rgb0")},
        {MPV_RENDER_PARAM_SW_STRIDE, &stride},
        {MPV_RENDER_PARAM_SW_POINTER, image.bits()},
        {MPV_RENDER_PARAM_BLOCK_FOR_TARGET_TIME, &waitForTime},
        {MPV_RENDER_PARAM_INVALID, nullptr},
    };
    if (mpv_render_context_render(context_, params) < 0) return false;
    // "rgb0" leaves the fourth byte at zero; RGBX wants it opaque.
    for (int y = 0; y < image.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < image.width(); ++x)
            line[x * 4 + 3] = 0xFF;
    }
    return true;
}

void MpvVideoOutput::forgetView(const void* owner)
{
    QMutexLocker lock(&mutex_);
    drawers_.removeAll(owner);
    if (owner_ == owner) owner_ = drawers_.isEmpty() ? nullptr : drawers_.constFirst();
}

void MpvVideoOutput::freeInWindow(bool evenWhileVideoRuns)
{
    QMutexLocker lock(&mutex_);
    if (!context_ || software_ || QOpenGLContext::currentContext() != glContext_) return;
    if (!evenWhileVideoRuns && !mayFreeLocked()) return;
    freeLocked();
}

void MpvVideoOutput::freeContext(const void* owner)
{
    QMutexLocker lock(&mutex_);
    drawers_.removeAll(owner);
    if (owner_ != owner) return;
    // Another view still draws the picture: it keeps the context, and libmpv's video output
    // never finds itself without one.
    if (!released_ && !drawers_.isEmpty()) {
        owner_ = drawers_.constFirst();
        return;
    }
    freeLocked();
}

void MpvVideoOutput::freeLocked()
{
    if (!context_) return;
    // libmpv's video output waits up to 0.2 s for a frame it queued to be drawn, and the free
    // waits for that output to end: a view gone before drawing it (the next channel's view
    // replaced it) would stall this thread, and the UI thread syncing with it, that long.
    // Taking the frame undrawn lets the output end at once.
    if (mpv_render_context_update(context_) & MPV_RENDER_UPDATE_FRAME) {
        int skip = 1;
        mpv_opengl_fbo none{0, 1, 1, 0};
        int size[2] = {1, 1};
        size_t stride = 4;
        unsigned char pixel[4] = {};
        mpv_render_param glParams[] = {
            {MPV_RENDER_PARAM_OPENGL_FBO, &none},
            {MPV_RENDER_PARAM_SKIP_RENDERING, &skip},
            {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_render_param softwareParams[] = {
            {MPV_RENDER_PARAM_SW_SIZE, size},      {MPV_RENDER_PARAM_SW_FORMAT, const_cast<char*>("rgb0")},
            {MPV_RENDER_PARAM_SW_STRIDE, &stride}, {MPV_RENDER_PARAM_SW_POINTER, pixel},
            {MPV_RENDER_PARAM_SKIP_RENDERING, &skip}, {MPV_RENDER_PARAM_INVALID, nullptr},
        };
        mpv_render_context_render(context_, software_ ? softwareParams : glParams);
    }
    mpv_render_context_free(std::exchange(context_, nullptr));
    owner_ = nullptr;
    drawers_.clear();
    QObject::disconnect(windowGone_);
    window_ = nullptr;
    postToUi([](MpvVideoOutput& output) {
        if (!output.isFreed()) return;
        // Still wanted: another view (the one that took over the picture) makes its context at
        // its next draw, and nothing else would ask it to draw.
        if (!output.released_) {
            output.repaintViews();
            return;
        }
        for (auto& done : std::exchange(output.whenFreed_, {}))
            done();
    });
}

void MpvVideoOutput::release()
{
    released_ = true;
    freeWhenDone();
    // The views draw black from now on.
    repaintViews();
}

void MpvVideoOutput::freeWhenDone()
{
    if (!released_ || videoRunning_) return;
    // A view drawing on the render thread holds the lock for its whole frame, tens of
    // milliseconds in software OpenGL: the UI thread does not wait for it.
    if (!mutex_.tryLock()) {
        QTimer::singleShot(1, QCoreApplication::instance(), [weak = weak_from_this()] {
            if (const auto self = weak.lock()) self->freeWhenDone();
        });
        return;
    }
    // Software contexts need no drawing thread to go.
    if (context_ && software_) freeLocked();
    const bool freed = !context_;
    if (freed) handle_ = nullptr;
    const QPointer<QQuickWindow> window = window_;
    mutex_.unlock();
    if (freed) {
        for (auto& done : std::exchange(whenFreed_, {}))
            done();
        return;
    }
    if (!window || freeQueued_) return;
    // libmpv's video output has ended, so the free does not wait: the window's render thread
    // does it before its next frame, which is asked for. A window that goes first frees it
    // with its graphics.
    freeQueued_ = true;
    const std::weak_ptr<MpvVideoOutput> weak = weak_from_this();
    window->scheduleRenderJob(new MpvWindowStep(
                                  [weak] {
                                      const auto self = weak.lock();
                                      if (!self) return;
                                      self->freeInWindow(false);
                                      // The scene graph finds its own state again.
                                      QOpenGLFramebufferObject::bindDefault();
                                      QQuickOpenGLUtils::resetOpenGLState();
                                  },
                                  [weak] {
                                      if (const auto self = weak.lock()) self->freeQueued_ = false;
                                  }),
                              QQuickWindow::BeforeRenderingStage);
    window->update();
}

void MpvVideoOutput::whenFreed(std::function<void()> done)
{
    if (!mutex_.tryLock()) {
        // A view is drawing: asked again in a moment rather than waiting for its frame.
        QTimer::singleShot(1, QCoreApplication::instance(),
                           [weak = weak_from_this(), done = std::move(done)]() mutable {
                               if (const auto self = weak.lock()) self->whenFreed(std::move(done));
                           });
        return;
    }
    const bool freed = released_ && !context_;
    mutex_.unlock();
    if (freed)
        done();
    else
        whenFreed_.append(std::move(done));
}

bool MpvVideoOutput::isFreed() const
{
    QMutexLocker lock(&mutex_);
    return !context_;
}
