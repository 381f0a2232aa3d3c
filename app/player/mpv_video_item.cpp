/*
 * Shows an engine's picture with two halves on two threads. The item lives on the UI thread,
 * follows the engine's current output and registers as the view to repaint; its renderer copies
 * that output during the scene graph's sync and draws from it. Each half holds a shared reference
 * and undoes only its own registration: removeView takes the item, forgetView takes the renderer,
 * which is the key it draws under.
 */
#include "app/player/mpv_video_item.h"

#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>
#include <QQuickOpenGLUtils>
#include <QQuickWindow>

#include "app/player/mpv_playback_engine.h"
#include "app/player/mpv_video_output.h"

namespace {

// Lives on the render thread. The render context stays with the output when it goes: the output
// frees it once libmpv no longer draws into it, so neither this thread nor the UI thread syncing
// with it waits for libmpv.
class MpvGlRenderer : public QQuickFramebufferObject::Renderer {
public:
    ~MpvGlRenderer() override
    {
        if (output_) output_->forgetView(this);
    }

    void synchronize(QQuickFramebufferObject* item) override
    {
        std::shared_ptr<MpvVideoOutput> next = static_cast<MpvVideoItem*>(item)->output();
        if (next != output_) {
            // Dropped before the switch, so the old output can pass its context to another view
            // still drawing.
            if (output_) output_->forgetView(this);
            output_ = std::move(next);
        }
        // Told at every sync, as the item may have changed windows; the output ignores null and
        // keeps the window its context was made in.
        if (output_) output_->setWindow(item->window());
    }

    QOpenGLFramebufferObject* createFramebufferObject(const QSize& size) override
    {
        return new QOpenGLFramebufferObject(size);
    }

    void render() override
    {
        QOpenGLFramebufferObject* target = framebufferObject();
        const bool drawn = output_ && output_->renderGl(this, &MpvVideoOutput::currentContextProcAddress,
                                                        int(target->handle()), target->width(), target->height());
        // A new or resized framebuffer has undefined content, so a draw that fails must still
        // paint it black.
        if (!drawn) {
            QOpenGLFunctions* gl = QOpenGLContext::currentContext()->functions();
            gl->glClearColor(0, 0, 0, 1);
            gl->glClear(GL_COLOR_BUFFER_BIT);
        }
        // libmpv leaves its own OpenGL state behind.
        QQuickOpenGLUtils::resetOpenGLState();
    }

private:
    std::shared_ptr<MpvVideoOutput> output_;
};

} // namespace

MpvVideoItem::MpvVideoItem(QQuickItem* parent) : QQuickFramebufferObject(parent)
{
}

MpvVideoItem::~MpvVideoItem()
{
    // The renderer may outlive the item; its own reference keeps the output alive until it has
    // called forgetView.
    if (output_) output_->removeView(this);
}

QObject* MpvVideoItem::engine() const
{
    return engine_;
}

void MpvVideoItem::setEngine(QObject* engine)
{
    auto* mpv = qobject_cast<MpvPlaybackEngine*>(engine);
    if (mpv == engine_) return;
    if (engine_) disconnect(engine_, nullptr, this, nullptr);
    engine_ = mpv;
    if (engine_) connect(engine_, &MpvPlaybackEngine::videoOutputChanged, this, &MpvVideoItem::attach);
    attach();
    emit engineChanged();
}

void MpvVideoItem::setScaling(const QString& scaling)
{
    if (scaling == scaling_) return;
    scaling_ = scaling;
    if (engine_) engine_->setViewScaling(scaling_);
    emit scalingChanged();
}

void MpvVideoItem::attach()
{
    std::shared_ptr<MpvVideoOutput> next = engine_ ? engine_->videoOutput() : nullptr;
    if (next != output_) {
        if (output_) output_->removeView(this);
        output_ = std::move(next);
        if (output_) output_->addView(this);
    }
    if (engine_) engine_->setViewScaling(scaling_);
    // Asks for the sync in which the renderer picks up the new output; until then it draws from
    // the old one.
    update();
}

QQuickFramebufferObject::Renderer* MpvVideoItem::createRenderer() const
{
    return new MpvGlRenderer();
}
