#include "app/widgets/epg/epg_row_blocks.h"

#include "app/app/date_formats.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/widgets/epg/epg_grid_layout.h"
#include "app/widgets/epg/epg_grid_rows.h"

#include <algorithm>

EpgRowBlocks::EpgRowBlocks(QObject* parent) : QAbstractListModel(parent) {}

void EpgRowBlocks::setLayout(EpgGridLayout* layout)
{
    if (layout_ == layout) return;
    if (layout_) disconnect(layout_, nullptr, this, nullptr);
    layout_ = layout;
    if (layout_) {
        connect(layout_, &EpgGridLayout::geometryChanged, this, &EpgRowBlocks::rebuild);
        connect(layout_, &EpgGridLayout::offsetChanged, this, &EpgRowBlocks::followScroll);
    }
    emit inputsChanged();
    rebuild();
}

void EpgRowBlocks::setRows(EpgGridRows* rows)
{
    if (rows_ == rows) return;
    if (rows_) disconnect(rows_, nullptr, this, nullptr);
    rows_ = rows;
    if (rows_) {
        connect(rows_, &EpgGridRows::remindersChanged, this, &EpgRowBlocks::rebuild);
        connect(rows_, &QAbstractItemModel::modelReset, this, &EpgRowBlocks::rebuild);
    }
    emit inputsChanged();
    rebuild();
}

void EpgRowBlocks::setRow(int row)
{
    if (row_ == row) return;
    row_ = row;
    emit inputsChanged();
    rebuild();
}

void EpgRowBlocks::setGuide(const QVariant& guide)
{
    setGuide(guide.value<EpgGuidePtr>());
}

void EpgRowBlocks::setGuide(EpgGuidePtr guide)
{
    if (guide_ == guide) return;
    guide_ = std::move(guide);
    emit inputsChanged();
    rebuild();
}

void EpgRowBlocks::setNow(const QDateTime& now)
{
    // Live marks change by the minute; the clock read more often must not remake the row.
    const QDateTime minute =
        now.isValid() ? QDateTime::fromMSecsSinceEpoch(now.toMSecsSinceEpoch() / 60'000 * 60'000, Qt::UTC)
                      : now;
    if (now_ == minute) return;
    now_ = minute;
    emit inputsChanged();
    rebuild();
}

void EpgRowBlocks::followScroll()
{
    if (!layout_) return;
    const qreal from = layout_->offset();
    const qreal to = from + layout_->width();
    if (from < builtFrom_ || to > builtTo_) remake(true);
}

void EpgRowBlocks::rebuild()
{
    remake(false);
}

void EpgRowBlocks::remake(bool scrolled)
{
    const ChannelPtr channel = rows_ ? rows_->channelAt(row_) : nullptr;
    QList<Block> blocks;
    bool any = false;
    QString logo;
    if (channel && layout_ && layout_->rangeStart().isValid()) {
        const EpgTime from = EpgTime::fromDateTime(layout_->rangeStart());
        const EpgTime to = from + std::chrono::milliseconds(layout_->totalMs());
        const QList<Programme>& all = programmes_.of(guide_, channel, from, to);
        any = !all.isEmpty();
        const qreal viewport = layout_->viewportWidth();
        builtFrom_ = layout_->offset() - viewport;
        builtTo_ = layout_->offset() + layout_->width() + viewport;
        const EpgTime now = now_.isValid() ? EpgTime::fromDateTime(now_) : EpgTime::now();
        const double k = layout_->scale();
        const qreal column = layout_->channelWidth();
        for (const Programme& programme : all) {
            const qreal right = column + std::min(programme.stop - from, to - from).count() / 1000.0 * k;
            const qreal left =
                column + std::max(programme.start - from, std::chrono::microseconds(0)).count() / 1000.0 * k;
            if (right <= builtFrom_ || left >= builtTo_ || right - left < EpgGridLayout::minBlockWidth)
                continue;
            const bool reminder = rows_->hasReminder(*channel, programme);
            blocks.append({left, right, programme, programme.start <= now && now < programme.stop, reminder});
        }
        const QString own = channel->logo().value_or(QString()).trimmed();
        logo = !own.isEmpty() ? own : programmes_.guideIcon().value_or(QString()).trimmed();
    } else {
        builtFrom_ = builtTo_ = 0;
    }
    ++rebuilds_;
    if (scrolled)
        slideTo(std::move(blocks));
    else {
        ++resets_;
        beginResetModel();
        blocks_ = std::move(blocks);
        endResetModel();
    }
    hasProgrammes_ = any;
    logoUrl_ = logo;
    emit blocksChanged();
}

void EpgRowBlocks::slideTo(QList<Block> blocks)
{
    // A scroll keeps the blocks both windows share (same programmes, same places): only those
    // that left go and those that came are made, keyed by the programme's start.
    const auto startOf = [](const Block& block) { return block.programme.start; };
    const auto indexOf = [&](const QList<Block>& in, EpgTime start) {
        for (qsizetype i = 0; i < in.size(); ++i)
            if (startOf(in[i]) == start) return i;
        return qsizetype(-1);
    };
    const qsizetype dropped = blocks.isEmpty() ? -1 : indexOf(blocks_, startOf(blocks.first()));
    const qsizetype added = blocks_.isEmpty() ? -1 : indexOf(blocks, startOf(blocks_.first()));
    if (dropped > 0) {
        beginRemoveRows({}, 0, int(dropped - 1));
        blocks_.remove(0, dropped);
        endRemoveRows();
    } else if (added > 0) {
        beginInsertRows({}, 0, int(added - 1));
        blocks_ = blocks.mid(0, added) + blocks_;
        endInsertRows();
    } else if (dropped < 0 && added < 0) {
        ++resets_;
        beginResetModel();
        blocks_ = std::move(blocks);
        endResetModel();
        return;
    }
    qsizetype same = 0;
    while (same < blocks_.size() && same < blocks.size() && startOf(blocks_[same]) == startOf(blocks[same]))
        ++same;
    if (same < blocks_.size()) {
        beginRemoveRows({}, int(same), int(blocks_.size() - 1));
        blocks_.resize(same);
        endRemoveRows();
    }
    if (same < blocks.size()) {
        beginInsertRows({}, int(same), int(blocks.size() - 1));
        blocks_.append(blocks.mid(same));
        endInsertRows();
    }
}

int EpgRowBlocks::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(blocks_.size());
}

QVariant EpgRowBlocks::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= blocks_.size()) return {};
    const Block& block = blocks_.at(index.row());
    const Programme& programme = block.programme;
    const auto times = [&] {
        return currentL10n().guideTimeRange(formatClock(programme.start.toDateTime()),
                                            formatClock(programme.stop.toDateTime()));
    };
    switch (role) {
    case LeftRole:
        return block.left;
    case RightRole:
        return block.right;
    case TitleRole:
        return programme.title;
    case TimesRole:
        return times();
    case StartRole:
        return programme.start.toDateTime();
    case LiveRole:
        return block.live;
    case ReminderRole:
        return block.reminder;
    case TipRole: {
        QString tip = programme.title + QLatin1Char('\n') + times();
        if (programme.description && !programme.description->isEmpty())
            tip += QLatin1Char('\n') + *programme.description;
        return tip;
    }
    }
    return {};
}

QHash<int, QByteArray> EpgRowBlocks::roleNames() const
{
    return {{LeftRole, "blockLeft"},    {RightRole, "blockRight"}, {TitleRole, "title"},
            {TimesRole, "times"},       {StartRole, "start"},      {LiveRole, "live"},
            {ReminderRole, "reminder"}, {TipRole, "tip"}};
}
