/*
 * Makes the time marks of the guide's ruler and offers as model rows only the stretch near the
 * visible window. rebuild makes the whole tick list and resets the model when the range, scale,
 * language, mirroring or zone changes; otherwise followScroll slides the stretch by adding and
 * removing rows at its ends. Both take their bounds from window, and a row number is an offset
 * from first_ into the full list.
 */
#include "app/widgets/epg/epg_ruler_model.h"

#include "app/l10n/date_formats.h"
#include "app/l10n/app_locale.h"
#include "app/widgets/epg/epg_grid_layout.h"
#include "app/widgets/epg/epg_row_blocks.h"

#include <QFontMetricsF>

#include <algorithm>
#include <array>
#include <tuple>

namespace {

constexpr qint64 epgRulerMinute = 60'000;
constexpr qint64 epgRulerHour = 60 * epgRulerMinute;
// Wider than a clock time or a short date in any of the program's languages at the ruler's size.
constexpr qreal epgRulerWidestLabel = 160;

QString epgRulerClock(const QDateTime& local)
{
    return local.toString(QStringLiteral("HH:mm"));
}

} // namespace

// At 72 px an hour, 30 minutes take 36 px, which is too narrow, so the step is an hour. The
// tolerance accepts a step that misses 64 px only by floating-point rounding.
qint64 epgRulerStepMs(double pixelsPerMs)
{
    constexpr std::array<qint64, 6> steps{30 * epgRulerMinute, epgRulerHour,     2 * epgRulerHour,
                                          3 * epgRulerHour,    4 * epgRulerHour, 6 * epgRulerHour};
    for (const qint64 step : steps)
        if (step * pixelsPerMs >= 64 - 1e-9) return step;
    return steps.back();
}

QString epgRulerDate(const QDateTime& local)
{
    return formatSkeleton(local.date(), local.time(), "MMMEd");
}

QList<EpgRulerTick> epgRulerTicks(const QDateTime& rangeStart, qint64 totalMs, double pixelsPerMs,
                                  const QTimeZone& zone, bool dated)
{
    QList<EpgRulerTick> ticks;
    if (!rangeStart.isValid() || totalMs <= 0 || pixelsPerMs <= 0) return ticks;
    const qint64 step = epgRulerStepMs(pixelsPerMs);
    const QDateTime local = rangeStart.toTimeZone(zone);
    const qint64 midnight = QDateTime(local.date(), QTime(0, 0), zone).toMSecsSinceEpoch();
    const qint64 startMs = rangeStart.toMSecsSinceEpoch();
    const qint64 since = startMs - midnight;
    // Rounds up to a whole step since midnight: a range from 10:10 with hourly steps is 610
    // minutes in, rounded up to 660, so the first tick is at 11:00. A range that starts on a step
    // has its first tick there.
    qint64 at = midnight + (since <= 0 ? 0 : (since + step - 1) / step * step);
    for (; at < startMs + totalMs; at += step) {
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(at, Qt::UTC);
        // The steps are absolute time but the labels are wall time, so labels shift over a clock
        // change: with 2-hour steps, 00:00 is followed by 03:00 on a night when 02:00 jumps to
        // 03:00.
        const QDateTime wall = utc.toTimeZone(zone);
        const bool day = wall.time() == QTime(0, 0);
        ticks.append({utc, day ? (dated ? epgRulerDate(wall) : QString()) : epgRulerClock(wall), day});
    }
    return ticks;
}

EpgRulerModel::EpgRulerModel(QObject* parent) : QAbstractListModel(parent) {}

void EpgRulerModel::setLayout(EpgGridLayout* layout)
{
    if (layout_ == layout) return;
    if (layout_) disconnect(layout_, nullptr, this, nullptr);
    layout_ = layout;
    if (layout_) {
        connect(layout_, &EpgGridLayout::geometryChanged, this, &EpgRulerModel::rebuild);
        connect(layout_, &EpgGridLayout::offsetChanged, this, &EpgRulerModel::followScroll);
        connect(layout_, &EpgGridLayout::marginsChanged, this, &EpgRulerModel::followScroll);
    }
    emit layoutChanged();
    rebuild();
}

void EpgRulerModel::setZone(const QTimeZone& zone)
{
    zone_ = zone;
    // The zone isn't among the values rebuild compares, so clearing the built scale forces new
    // ticks. A layout whose scale is itself 0 has no ticks to renew.
    builtScale_ = 0;
    rebuild();
}

void EpgRulerModel::rebuild()
{
    const qint64 start = layout_ ? layout_->rangeStartMs() : 0;
    const qint64 total = layout_ ? layout_->totalMs() : 0;
    const double scale = layout_ ? layout_->scale() : 0;
    // The dates follow the interface language (cheaper to ask than to format one).
    const QString language = currentLocale().normalizedLanguage();
    // Positions follow the scale; texts only the range, the step and the language.
    const bool mirrored = layout_ && layout_->mirrored();
    // Mirroring changes no tick's time, but it counts here because views must read the positions
    // again, which the reset below makes them do.
    if (start == builtStart_ && total == builtTotal_ && scale == builtScale_ && language == builtLanguage_ &&
        mirrored == builtMirrored_) {
        // A new width moves no tick but widens the window.
        followScroll();
        return;
    }
    builtMirrored_ = mirrored;
    builtStart_ = start;
    builtTotal_ = total;
    builtScale_ = scale;
    builtLanguage_ = language;
    beginResetModel();
    ticks_ = layout_ && layout_->rangeStart().isValid()
                 ? epgRulerTicks(layout_->rangeStart(), total, scale, zone_, false)
                 : QList<EpgRulerTick>();
    // window gives a begin and an end; shown_ holds the end only until the next line turns it into
    // a count.
    std::tie(first_, shown_) = window();
    shown_ -= first_;
    endResetModel();
}

std::pair<qsizetype, qsizetype> EpgRulerModel::window() const
{
    if (!layout_ || ticks_.isEmpty()) return {0, 0};
    // A label stands after its mark: a mark a label's width before the window still shows part
    // of it, so the window reaches that much further back.
    const qreal step = ticks_.size() > 1 ? layout_->xOf(ticks_[1].time) - layout_->xOf(ticks_[0].time) : 0;
    // The same margin the rows keep blocks in, so ticks and blocks come and go together.
    const qreal margin = layout_->offscreenMargins() ? layout_->viewportWidth() * EpgRowBlocks::marginShare : 0;
    // The larger of the two reaches counts: ticks 100 px apart still reach back 160 px, ticks 300
    // px apart reach back 300.
    const qreal from = layout_->offset() + layout_->channelWidth() - margin - std::max(step, epgRulerWidestLabel);
    const qreal to = layout_->offset() + layout_->width() + margin;
    // A binary search, so xOf must grow along ticks_.
    const auto before = [this](qreal x) {
        return std::partition_point(ticks_.begin(), ticks_.end(),
                                    [this, x](const EpgRulerTick& tick) { return layout_->xOf(tick.time) < x; }) -
               ticks_.begin();
    };
    const qsizetype begin = before(from);
    return {begin, std::max(begin, before(to))};
}

void EpgRulerModel::followScroll()
{
    if (!layout_) return;
    const auto [begin, end] = window();
    const qsizetype was = first_;
    const qsizetype wasEnd = first_ + shown_;
    if (begin == was && end == wasEnd) return;
    if (end <= was || begin >= wasEnd || shown_ == 0) {
        // A jump: nothing shared.
        beginResetModel();
        first_ = begin;
        shown_ = end - begin;
        endResetModel();
        return;
    }
    // The front is settled before the back, whose row numbers count from the new first_. Going
    // from ticks [10, 20) to [12, 23) removes rows 0 and 1, leaving 8, then inserts rows 8 to 10.
    // The fields change between each begin and end call, since rowCount reads shown_ and views
    // expect the old count before and the new one after.
    if (begin > was) {
        beginRemoveRows({}, 0, int(begin - was - 1));
        first_ = begin;
        shown_ -= begin - was;
        endRemoveRows();
    } else if (begin < was) {
        beginInsertRows({}, 0, int(was - begin - 1));
        first_ = begin;
        shown_ += was - begin;
        endInsertRows();
    }
    if (end < wasEnd) {
        beginRemoveRows({}, int(end - first_), int(wasEnd - first_ - 1));
        shown_ = end - first_;
        endRemoveRows();
    } else if (end > wasEnd) {
        beginInsertRows({}, int(wasEnd - first_), int(end - first_ - 1));
        shown_ = end - first_;
        endInsertRows();
    }
}

void EpgRulerModel::setDayFont(const QFont& font)
{
    if (dayFont_ == font) return;
    dayFont_ = font;
    emit dayFontChanged();
    // The font decides only which labels have room, so positions and texts needn't be read again.
    if (shown_ > 0) emit dataChanged(index(0), index(int(shown_) - 1), {LabelShownRole});
}

bool EpgRulerModel::labelShown(int index) const
{
    return tickLabelShown(first_ + index);
}

bool EpgRulerModel::tickLabelShown(qsizetype index) const
{
    // The index counts in ticks_, not in rows, so a midnight just before the first row is still
    // considered. Only the tick right after a midnight can lose its label.
    if (index <= 0 || index >= ticks_.size() || !ticks_[index - 1].day || !layout_) return true;
    const qreal room = layout_->xOf(ticks_[index].time) - layout_->xOf(ticks_[index - 1].time);
    // A date 70 px wide needs 5 + 70 + 8 = 83 px: the next label shows with ticks 90 px apart and
    // is hidden at 64.
    return labelGap + QFontMetricsF(dayFont_).horizontalAdvance(labelOf(index - 1)) + labelSpace <= room;
}

const QString& EpgRulerModel::labelOf(qsizetype tick) const
{
    // ticks_ is mutable so that this const method can write a missing date, which then stays until
    // rebuild replaces the list. The returned reference lasts no longer than that either.
    EpgRulerTick& at = ticks_[tick];
    if (at.day && at.label.isEmpty()) at.label = epgRulerDate(at.time.toTimeZone(zone_));
    return at.label;
}

int EpgRulerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_);
}

QVariant EpgRulerModel::data(const QModelIndex& index, int role) const
{
    // Rows are checked against shown_, not the length of ticks_, which also holds the ticks
    // outside the window.
    if (!index.isValid() || index.row() >= shown_ || !layout_) return {};
    const EpgRulerTick& tick = ticks_.at(first_ + index.row());
    switch (role) {
    case XRole:
        return layout_->xOf(tick.time);
    case LabelRole:
        return labelOf(first_ + index.row());
    case DayRole:
        return tick.day;
    case LabelShownRole:
        return tickLabelShown(first_ + index.row());
    }
    return {};
}

QHash<int, QByteArray> EpgRulerModel::roleNames() const
{
    return {{XRole, "tickX"}, {LabelRole, "label"}, {DayRole, "day"}, {LabelShownRole, "labelShown"}};
}
