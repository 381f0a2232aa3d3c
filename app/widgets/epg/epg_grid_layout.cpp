/*
 * Turns guide times into pixel positions for one grid and holds the scroll offset of its timeline.
 * Changes of width, range and span go through relayout, which keeps the time at the left edge,
 * while view scrolls, wheel steps and animation ticks go through setOffset, which clamps. The view
 * is moved by scrollRequested and answers through scrolled; publish hands the resulting time to
 * the controller. While a jump is pending, view positions and new moves are ignored so that the
 * kept time is not overwritten.
 */
#include "app/widgets/epg/epg_grid_layout.h"

#include "app/l10n/date_formats.h"
#include "app/widgets/epg/epg_grid_controller.h"

#include <QEasingCurve>
#include <QTimer>

#include <algorithm>
#include <cmath>

EpgGridLayout::EpgGridLayout(QObject* parent) : QObject(parent)
{
    animation_.setDuration(moveMs);
    animation_.setEasingCurve(QEasingCurve::OutCubic);
    connect(&animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setOffset(value.toReal(), true); });
    // Qt emits finished only when a move reaches its end, not on an early stop(), so code that
    // stops a move clears target_ itself.
    connect(&animation_, &QVariantAnimation::finished, this, [this] { target_.reset(); });
}

EpgGridLayout::~EpgGridLayout()
{
    if (controller_) controller_->detach(this);
}

void EpgGridLayout::setWidth(qreal width)
{
    if (width_ == width) return;
    width_ = width;
    relayout();
}

void EpgGridLayout::setRangeStart(const QDateTime& time)
{
    if (rangeStart_ == time) return;
    rangeStart_ = time;
    relayout();
    emit nowChanged();
}

void EpgGridLayout::setRangeEnd(const QDateTime& time)
{
    if (rangeEnd_ == time) return;
    rangeEnd_ = time;
    relayout();
    emit nowChanged();
}

void EpgGridLayout::setSpanMs(qint64 span)
{
    if (spanMs_ == span) return;
    spanMs_ = span;
    relayout();
    emit nowChanged();
}

void EpgGridLayout::setInitialStart(const QDateTime& time)
{
    if (initialStart_ == time) return;
    initialStart_ = time;
    relayout();
}

void EpgGridLayout::setNow(const QDateTime& now)
{
    if (now_ == now) return;
    now_ = now;
    emit nowChanged();
    // nowDrawn depends on the clock but notifies through offsetChanged, so a new time must emit
    // that too.
    emit offsetChanged();
}

void EpgGridLayout::setMirrored(bool mirrored)
{
    if (mirrored_ == mirrored) return;
    mirrored_ = mirrored;
    emit geometryChanged();
    // The offset is the same in both directions but the matching contentX is not, so the view must
    // be sent there.
    if (laidOut_) requestScroll();
}

void EpgGridLayout::setOffscreenMargins(bool on)
{
    if (offscreenMargins_ == on) return;
    offscreenMargins_ = on;
    emit marginsChanged();
}

EpgGridController* EpgGridLayout::controller() const
{
    return controller_;
}

void EpgGridLayout::setController(EpgGridController* controller)
{
    if (controller_ == controller) return;
    if (controller_) controller_->detach(this);
    controller_ = controller;
    if (controller_) controller_->attach(this);
    emit controllerChanged();
}

qint64 EpgGridLayout::totalMs() const
{
    const qint64 range = rangeStart_.isValid() && rangeEnd_.isValid() ? rangeStart_.msecsTo(rangeEnd_) : 0;
    return std::max(range, spanMs_);
}

bool EpgGridLayout::ready() const
{
    // Bindings arrive one at a time: the first layout waits for the start it opens at.
    return width_ > 0 && spanMs_ > 0 && rangeStart_.isValid() && rangeEnd_.isValid() &&
           (laidOut_ || initialStart_.isValid());
}

qreal EpgGridLayout::offsetOf(qint64 ms) const
{
    return std::clamp<qreal>((ms - rangeStartMs()) * scale(), 0, maxOffset());
}

QDateTime EpgGridLayout::leftTime() const
{
    // Before the first publish no time is recorded, so a relayout in that gap keeps the initial
    // start.
    if (lastVisibleMs_) return QDateTime::fromMSecsSinceEpoch(*lastVisibleMs_, Qt::UTC);
    return initialStart_;
}

void EpgGridLayout::relayout()
{
    if (!ready()) {
        emit geometryChanged();
        return;
    }
    const qint64 origin = rangeStartMs();
    const double k = scale();
    if (!laidOut_) {
        laidOut_ = true;
        originMs_ = origin;
        scaleInUse_ = k;
        lastVisibleMs_.reset();
        offset_ = offsetOf(initialStart_.toMSecsSinceEpoch());
        emit geometryChanged();
        emit offsetChanged();
        requestScroll();
        publishLater();
        return;
    }
    // The same time has another offset at another scale: with a two-hour span, a 1000 px viewport
    // puts six hours in at offset 3000, a 500 px one at 1500.
    if (origin != originMs_ || k != scaleInUse_) {
        // Keep the time at the left edge; the view jumps there once it has taken the new size.
        const QDateTime keep = leftTime();
        originMs_ = origin;
        scaleInUse_ = k;
        animation_.stop();
        target_.reset();
        // Set before geometryChanged, because the rows rebuild inside that signal and pick their
        // blocks by this offset.
        offset_ = offsetOf(keep.isValid() ? keep.toMSecsSinceEpoch() : origin);
        jumpPending_ = true;
        emit geometryChanged();
        emit offsetChanged();
        publishLater();
        return;
    }
    emit geometryChanged();
    if (offset_ > maxOffset()) setOffset(maxOffset(), true);
}

void EpgGridLayout::publishLater()
{
    QTimer::singleShot(0, this, [this] {
        if (jumpPending_) {
            jumpPending_ = false;
            requestScroll();
        }
        publish();
    });
}

void EpgGridLayout::publish()
{
    // Leaving lastVisibleMs_ alone during a jump lets repeated relayouts restore the same time,
    // not one clamped on the way.
    if (!laidOut_ || jumpPending_ || scaleInUse_ <= 0) return;
    lastVisibleMs_ = originMs_ + std::llround(offset_ / scaleInUse_);
    if (controller_) controller_->setVisibleStart(QDateTime::fromMSecsSinceEpoch(*lastVisibleMs_, Qt::UTC));
}

void EpgGridLayout::setOffset(qreal offset, bool notifyView)
{
    offset = std::clamp<qreal>(offset, 0, maxOffset());
    if (offset == offset_) return;
    offset_ = offset;
    emit offsetChanged();
    if (notifyView) requestScroll();
    publish();
}

void EpgGridLayout::scrolled(qreal contentX)
{
    if (!laidOut_ || jumpPending_) return;
    // The scroll view echoes a requested position rounded to the pixel; that must not move
    // the time at the left edge off the requested minute.
    if (requestedX_ && std::abs(contentX - *requestedX_) < 1) return;
    requestedX_.reset();
    // Right to left the axes run opposite: with maxOffset 11000, contentX 8000 is offset 3000. The
    // view already stands there, so it is not asked to scroll.
    setOffset(mirrored_ ? maxOffset() - contentX : contentX, false);
}

void EpgGridLayout::stopMove()
{
    animation_.stop();
    target_.reset();
}

void EpgGridLayout::scrollBy(qreal pixels)
{
    if (!laidOut_ || jumpPending_) return;
    stopMove();
    setOffset(offset_ + pixels, true);
}

void EpgGridLayout::animateTo(const QDateTime& time)
{
    if (!laidOut_ || jumpPending_ || scaleInUse_ <= 0 || !time.isValid()) return;
    const qreal to = offsetOf(time.toMSecsSinceEpoch());
    // Taken from the clamped offset, not the requested time, so a later animateBy counts from a
    // place the timeline can reach.
    target_ = originMs_ + std::llround(to / scaleInUse_);
    animation_.stop();
    if (to == offset_) {
        target_.reset();
        return;
    }
    animation_.setStartValue(offset_);
    animation_.setEndValue(to);
    animation_.start();
}

void EpgGridLayout::animateBy(std::chrono::milliseconds by)
{
    if (!laidOut_) return;
    // Steps add up during a move: two quick steps of 30 minutes end 60 minutes on, wherever the
    // animation had got to.
    const qint64 from = target_ ? *target_ : leftTime().toMSecsSinceEpoch();
    animateTo(QDateTime::fromMSecsSinceEpoch(from + by.count(), Qt::UTC));
}

void EpgGridLayout::reveal(const QDateTime& start)
{
    if (!laidOut_ || !start.isValid()) return;
    const qint64 left = target_ ? *target_ : originMs_ + std::llround(offset_ / scaleInUse_);
    const qint64 at = std::max(start.toMSecsSinceEpoch(), rangeStartMs());
    // With 18:00 at the left edge and a two-hour span, 19:30 stays put and 20:00 moves.
    if (at < left || at >= left + spanMs_) animateTo(QDateTime::fromMSecsSinceEpoch(at, Qt::UTC));
}

qreal EpgGridLayout::screenX(qreal x, qreal itemWidth, qreal offset) const
{
    const qreal onScreen = x - offset;
    return mirrored_ ? width_ - onScreen - itemWidth : onScreen;
}

QRectF EpgGridLayout::placeBlock(qreal left, qreal right, qreal offset) const
{
    const qreal column = offset + channelWidth();
    if (right <= column || left >= offset + width_) return {};
    const qreal clipped = std::max(left, column);
    // Only the channel column clips: at offset 3000 with a 190 px column, a block from 3000 to
    // 3400 is placed at 3190, 210 wide. A part past the far edge stays in the width.
    const qreal w = right - clipped;
    if (w < minBlockWidth) return {};
    return {onTrack(clipped, w), 0, w, 0};
}

qreal EpgGridLayout::trackX(qreal offset) const
{
    // trackX plus onTrack equals screenX for the same item in both directions, so the three must
    // change together.
    return mirrored_ ? width_ - contentWidth() + offset : -offset;
}

qreal EpgGridLayout::onTrack(qreal x, qreal itemWidth) const
{
    return mirrored_ ? contentWidth() - x - itemWidth : x;
}

int EpgGridLayout::blockDetail(qreal width)
{
    if (width < 36) return 0;
    if (width < 64) return 1;
    if (width < 96) return 2;
    return 3;
}

bool EpgGridLayout::nowInRange() const
{
    if (!now_.isValid() || !rangeStart_.isValid()) return false;
    const qint64 at = now_.toMSecsSinceEpoch();
    return at > rangeStartMs() && at < rangeStartMs() + totalMs();
}

QString EpgGridLayout::nowLabel() const
{
    return now_.isValid() ? formatClock(now_) : QString();
}

void EpgGridLayout::requestScroll()
{
    // Recorded before the signal, so that scrolled knows the echo even if the view answers while
    // the signal is being emitted.
    requestedX_ = contentXFor(offset_);
    emit scrollRequested(*requestedX_);
}
