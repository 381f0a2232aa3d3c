#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QVariantAnimation>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <optional>

class EpgGridController;
Q_MOC_INCLUDE("app/widgets/epg/epg_grid_controller.h")

// The geometry of one guide grid and where its timeline stands. Positions along the timeline
// are content positions: C + (t - rangeStart)·k, k in pixels per millisecond. The offset is
// the time scroll in those units whatever the direction; right to left, the scroll view's own
// position runs the other way (contentX = maxOffset - offset) and screen positions mirror.
// The grid's scroll view reports its position with `scrolled`, and follows `scrollRequested`
// when this object moves it (animated moves, jumps after a change of scale or range).
class EpgGridLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal width READ width WRITE setWidth NOTIFY geometryChanged)
    Q_PROPERTY(QDateTime rangeStart READ rangeStart WRITE setRangeStart NOTIFY geometryChanged)
    Q_PROPERTY(QDateTime rangeEnd READ rangeEnd WRITE setRangeEnd NOTIFY geometryChanged)
    // A double: the tools that read QML know no 64-bit integer type.
    Q_PROPERTY(double spanMs READ spanMsValue WRITE setSpanMsValue NOTIFY geometryChanged)
    Q_PROPERTY(QDateTime initialStart READ initialStart WRITE setInitialStart NOTIFY geometryChanged)
    Q_PROPERTY(QDateTime now READ now WRITE setNow NOTIFY nowChanged)
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY geometryChanged)
    Q_PROPERTY(EpgGridController* controller READ controller WRITE setController NOTIFY controllerChanged)
    // Whether rows make blocks a margin off screen either side of the visible window (on by
    // default): the grid turns it off until its first frame is shown, so that opening makes only
    // what is seen and the margins fill the frame after.
    Q_PROPERTY(bool offscreenMargins READ offscreenMargins WRITE setOffscreenMargins NOTIFY marginsChanged)

    Q_PROPERTY(qreal channelWidth READ channelWidth NOTIFY geometryChanged)
    Q_PROPERTY(qreal viewportWidth READ viewportWidth NOTIFY geometryChanged)
    Q_PROPERTY(qreal contentWidth READ contentWidth NOTIFY geometryChanged)
    Q_PROPERTY(qreal maxOffset READ maxOffset NOTIFY geometryChanged)
    Q_PROPERTY(double scale READ scale NOTIFY geometryChanged)
    Q_PROPERTY(qreal offset READ offset NOTIFY offsetChanged)
    Q_PROPERTY(qreal nowX READ nowX NOTIFY nowChanged)
    Q_PROPERTY(bool nowDrawn READ nowDrawn NOTIFY offsetChanged)
    Q_PROPERTY(QString nowLabel READ nowLabel NOTIFY nowChanged)

public:
    static constexpr qreal wideChannelWidth = 190;
    static constexpr qreal narrowChannelWidth = 112;
    static constexpr qreal wideFrom = 560;
    static constexpr int moveMs = 320;
    static constexpr qreal minBlockWidth = 3;

    explicit EpgGridLayout(QObject* parent = nullptr);
    ~EpgGridLayout() override;

    qreal width() const { return width_; }
    void setWidth(qreal width);
    QDateTime rangeStart() const { return rangeStart_; }
    void setRangeStart(const QDateTime& time);
    QDateTime rangeEnd() const { return rangeEnd_; }
    void setRangeEnd(const QDateTime& time);
    qint64 spanMs() const { return spanMs_; }
    void setSpanMs(qint64 span);
    double spanMsValue() const { return double(spanMs_); }
    void setSpanMsValue(double span) { setSpanMs(qint64(span)); }
    QDateTime initialStart() const { return initialStart_; }
    void setInitialStart(const QDateTime& time);
    QDateTime now() const { return now_; }
    void setNow(const QDateTime& now);
    bool mirrored() const { return mirrored_; }
    void setMirrored(bool mirrored);
    EpgGridController* controller() const;
    void setController(EpgGridController* controller);
    bool offscreenMargins() const { return offscreenMargins_; }
    void setOffscreenMargins(bool on);

    static qreal channelWidthFor(qreal width)
    {
        return width >= wideFrom ? wideChannelWidth : narrowChannelWidth;
    }
    qreal channelWidth() const { return channelWidthFor(width_); }
    qreal viewportWidth() const { return std::max<qreal>(1, width_ - channelWidth()); }
    // The scrollable time: the range, or the span when that is longer.
    qint64 totalMs() const;
    double scale() const { return spanMs_ > 0 ? viewportWidth() / double(spanMs_) : 0; }
    qreal contentWidth() const { return totalMs() * scale() + channelWidth(); }
    qreal maxOffset() const { return std::max(0.0, (totalMs() - spanMs_) * scale()); }
    qreal offset() const { return offset_; }
    qint64 rangeStartMs() const { return rangeStart_.toMSecsSinceEpoch(); }

    // The content position of a time.
    Q_INVOKABLE qreal xOf(const QDateTime& time) const { return xOfMs(time.toMSecsSinceEpoch()); }
    qreal xOfMs(qint64 ms) const { return channelWidth() + (ms - rangeStartMs()) * scale(); }
    // The screen position of an item `itemWidth` wide at content position `x`, with the
    // timeline at `offset` (passed so that bindings follow it).
    Q_INVOKABLE qreal screenX(qreal x, qreal itemWidth, qreal offset) const;
    // Items that scroll with the timeline sit on a track as wide as the content that moves as
    // a whole: its screen position, and an item's position on it (mirrored right to left).
    Q_INVOKABLE qreal trackX(qreal offset) const;
    Q_INVOKABLE qreal onTrack(qreal x, qreal itemWidth) const;
    // A programme block from content position `left` to `right` as placed on the track: clipped
    // at the channel column, width 0 when nothing of it is to be drawn.
    Q_INVOKABLE QRectF placeBlock(qreal left, qreal right, qreal offset) const;
    // What a block of this width shows: 0 nothing, 1 its title, 2 room for the reminder icon
    // too, 3 the time range on a second line as well.
    Q_INVOKABLE static int blockDetail(qreal width);
    qreal nowX() const { return now_.isValid() ? xOf(now_) : 0; }
    bool nowInRange() const;
    QString nowLabel() const;
    bool nowDrawn() const { return nowInRange() && nowX() >= offset_ + channelWidth(); }

    // The scroll view's position changed (user scroll, or following scrollRequested).
    Q_INVOKABLE void scrolled(qreal contentX);
    // The user took over: a running move stops where it is.
    Q_INVOKABLE void stopMove();
    // Scrolls by pixels (wheel), clamped, at once.
    Q_INVOKABLE void scrollBy(qreal pixels);
    // Brings a time span into view: moves so its start is at the left edge when it starts
    // before the edge or at or after the right edge.
    Q_INVOKABLE void reveal(const QDateTime& start);
    void animateTo(const QDateTime& time);
    void animateBy(std::chrono::milliseconds by);
    bool moving() const { return target_.has_value(); }
    bool jumpPending() const { return jumpPending_; }
    // The time at the left edge, unrounded; invalid before the first layout.
    QDateTime leftTime() const;
    qreal contentXFor(qreal offset) const { return mirrored_ ? maxOffset() - offset : offset; }

signals:
    void geometryChanged();
    void offsetChanged();
    void nowChanged();
    void controllerChanged();
    void marginsChanged();
    // The scroll view is to stand at this contentX.
    void scrollRequested(qreal contentX);

private:
    void relayout();
    void setOffset(qreal offset, bool notifyView);
    qreal offsetOf(qint64 ms) const;
    void publish();
    void publishLater();
    void requestScroll();
    bool ready() const;

    qreal width_ = 0;
    QDateTime rangeStart_;
    QDateTime rangeEnd_;
    qint64 spanMs_ = 0;
    QDateTime initialStart_;
    QDateTime now_;
    bool mirrored_ = false;
    bool offscreenMargins_ = true;
    QPointer<EpgGridController> controller_;

    bool laidOut_ = false;
    qint64 originMs_ = 0;
    double scaleInUse_ = 0;
    qreal offset_ = 0;
    std::optional<qint64> lastVisibleMs_;
    std::optional<qint64> target_;
    bool jumpPending_ = false;
    std::optional<qreal> requestedX_;
    QVariantAnimation animation_;
};
