#include "app/widgets/epg/epg_ruler_model.h"

#include "app/app/date_formats.h"
#include "app/l10n/app_locale.h"
#include "app/widgets/epg/epg_grid_layout.h"

#include <QFontMetricsF>

#include <array>

namespace {

constexpr qint64 epgRulerMinute = 60'000;
constexpr qint64 epgRulerHour = 60 * epgRulerMinute;

QString epgRulerClock(const QDateTime& local)
{
    return local.toString(QStringLiteral("HH:mm"));
}

} // namespace

qint64 epgRulerStepMs(double pixelsPerMs)
{
    constexpr std::array<qint64, 6> steps{30 * epgRulerMinute, epgRulerHour,     2 * epgRulerHour,
                                          3 * epgRulerHour,    4 * epgRulerHour, 6 * epgRulerHour};
    for (const qint64 step : steps)
        if (step * pixelsPerMs >= 64 - 1e-9) return step;
    return steps.back();
}

QList<EpgRulerTick> epgRulerTicks(const QDateTime& rangeStart, qint64 totalMs, double pixelsPerMs,
                                  const QTimeZone& zone)
{
    QList<EpgRulerTick> ticks;
    if (!rangeStart.isValid() || totalMs <= 0 || pixelsPerMs <= 0) return ticks;
    const qint64 step = epgRulerStepMs(pixelsPerMs);
    const QDateTime local = rangeStart.toTimeZone(zone);
    const qint64 midnight = QDateTime(local.date(), QTime(0, 0), zone).toMSecsSinceEpoch();
    const qint64 startMs = rangeStart.toMSecsSinceEpoch();
    const qint64 since = startMs - midnight;
    qint64 at = midnight + (since <= 0 ? 0 : (since + step - 1) / step * step);
    for (; at < startMs + totalMs; at += step) {
        const QDateTime utc = QDateTime::fromMSecsSinceEpoch(at, Qt::UTC);
        const QDateTime wall = utc.toTimeZone(zone);
        const bool day = wall.time() == QTime(0, 0);
        ticks.append(
            {utc, day ? formatSkeleton(wall.date(), wall.time(), "MMMEd") : epgRulerClock(wall), day});
    }
    return ticks;
}

EpgRulerModel::EpgRulerModel(QObject* parent) : QAbstractListModel(parent) {}

void EpgRulerModel::setLayout(EpgGridLayout* layout)
{
    if (layout_ == layout) return;
    if (layout_) disconnect(layout_, nullptr, this, nullptr);
    layout_ = layout;
    if (layout_) connect(layout_, &EpgGridLayout::geometryChanged, this, &EpgRulerModel::rebuild);
    emit layoutChanged();
    rebuild();
}

void EpgRulerModel::setZone(const QTimeZone& zone)
{
    zone_ = zone;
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
    if (start == builtStart_ && total == builtTotal_ && scale == builtScale_ && language == builtLanguage_ &&
        mirrored == builtMirrored_)
        return;
    builtMirrored_ = mirrored;
    builtStart_ = start;
    builtTotal_ = total;
    builtScale_ = scale;
    builtLanguage_ = language;
    beginResetModel();
    ticks_ = layout_ && layout_->rangeStart().isValid()
                 ? epgRulerTicks(layout_->rangeStart(), total, scale, zone_)
                 : QList<EpgRulerTick>();
    endResetModel();
}

void EpgRulerModel::setDayFont(const QFont& font)
{
    if (dayFont_ == font) return;
    dayFont_ = font;
    emit dayFontChanged();
    if (!ticks_.isEmpty()) emit dataChanged(index(0), index(int(ticks_.size()) - 1), {LabelShownRole});
}

bool EpgRulerModel::labelShown(int index) const
{
    if (index <= 0 || index >= ticks_.size() || !ticks_[index - 1].day || !layout_) return true;
    const qreal room = layout_->xOf(ticks_[index].time) - layout_->xOf(ticks_[index - 1].time);
    return labelGap + QFontMetricsF(dayFont_).horizontalAdvance(ticks_[index - 1].label) + labelSpace <= room;
}

int EpgRulerModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(ticks_.size());
}

QVariant EpgRulerModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= ticks_.size() || !layout_) return {};
    const EpgRulerTick& tick = ticks_.at(index.row());
    switch (role) {
    case XRole:
        return layout_->xOf(tick.time);
    case LabelRole:
        return tick.label;
    case DayRole:
        return tick.day;
    case LabelShownRole:
        return labelShown(index.row());
    }
    return {};
}

QHash<int, QByteArray> EpgRulerModel::roleNames() const
{
    return {{XRole, "tickX"}, {LabelRole, "label"}, {DayRole, "day"}, {LabelShownRole, "labelShown"}};
}
