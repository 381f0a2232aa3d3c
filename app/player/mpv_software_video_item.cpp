/*
 * Paints an engine's picture by having the shared output draw each frame into an image the item
 * keeps. The output comes from the engine: attach() swaps it whenever the engine is set or
 * announces another. The item is both the view asked to repaint and the key it draws under, so
 * letting an output go takes removeView and forgetView together.
 */
#include "app/player/mpv_software_video_item.h"

#include <QPainter>
#include <QQuickWindow>

#include "app/player/mpv_playback_engine.h"
#include "app/player/mpv_video_output.h"

MpvSoftwareVideoItem::MpvSoftwareVideoItem(QQuickItem* parent) : QQuickPaintedItem(parent)
{
    setFillColor(Qt::black);
    setOpaquePainting(true);
}

MpvSoftwareVideoItem::~MpvSoftwareVideoItem()
{
    if (output_) {
        output_->removeView(this);
        output_->forgetView(this);
    }
}

QObject* MpvSoftwareVideoItem::engine() const
{
    return engine_;
}

void MpvSoftwareVideoItem::setEngine(QObject* engine)
{
    // An object of another type casts to null and so detaches the item, like no engine.
    auto* mpv = qobject_cast<MpvPlaybackEngine*>(engine);
    if (mpv == engine_) return;
    if (engine_) disconnect(engine_, nullptr, this, nullptr);
    engine_ = mpv;
    if (engine_) connect(engine_, &MpvPlaybackEngine::videoOutputChanged, this, &MpvSoftwareVideoItem::attach);
    attach();
    emit engineChanged();
}

void MpvSoftwareVideoItem::setScaling(const QString& scaling)
{
    if (scaling == scaling_) return;
    scaling_ = scaling;
    if (engine_) engine_->setViewScaling(scaling_);
    emit scalingChanged();
}

void MpvSoftwareVideoItem::attach()
{
    std::shared_ptr<MpvVideoOutput> next = engine_ ? engine_->videoOutput() : nullptr;
    if (next != output_) {
        if (output_) {
            output_->removeView(this);
            output_->forgetView(this);
        }
        output_ = std::move(next);
        if (output_) output_->addView(this);
    }
    // Repeated on each attach, since a newly set engine has not had this item's scaling.
    if (engine_) engine_->setViewScaling(scaling_);
    update();
}

void MpvSoftwareVideoItem::paint(QPainter* painter)
{
    const qreal ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Device pixels: 640x360 at ratio 1.5 gives a 960x540 image.
    const QSize pixels = (size() * ratio).toSize();
    if (pixels.isEmpty()) return;
    if (frame_.size() != pixels) frame_ = QImage(pixels, QImage::Format_RGBX8888);
    // False without an output or once it is released; black then covers the old picture.
    if (output_ && output_->renderSoftware(this, frame_)) {
        frame_.setDevicePixelRatio(ratio);
        painter->drawImage(QRectF(QPointF(0, 0), size()), frame_);
    } else {
        painter->fillRect(QRectF(QPointF(0, 0), size()), Qt::black);
    }
}
