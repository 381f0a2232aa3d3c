/*
 * Serves the programme blocks of one channel row as a list model whose rows are reusable slots,
 * not programmes in time order. A change of input runs build, which lists candidates_ for the
 * whole range and shows those in the scroll window; a scroll runs followScroll, which only shifts
 * that window. blocks_ is the unbroken piece of candidates_ that starts at first_, slotOf_ gives
 * the slot of each block and inSlot_ the block of each slot, or -1 for a free one. After blocks
 * change, settleSlots must run to bring both maps into line and tell the view.
 */
#include "app/widgets/epg/epg_row_blocks.h"

#include "app/l10n/date_formats.h"
#include "app/l10n/app_localizations.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/widgets/epg/epg_grid_layout.h"
#include "app/widgets/epg/epg_grid_rows.h"

#include <algorithm>
#include <numeric>

namespace {

// Covers the fields that data() reads, the tip's included. A field added to a role must be added
// here too, or a reused slot would keep showing the old value.
bool epgRowBlockSame(const EpgRowBlocks::Block& a, const EpgRowBlocks::Block& b)
{
    return a.left == b.left && a.right == b.right && a.live == b.live && a.reminder == b.reminder &&
           a.placeX == b.placeX && a.placeWidth == b.placeWidth && a.detail == b.detail &&
           a.programme.start == b.programme.start && a.programme.stop == b.programme.stop &&
           a.programme.title == b.programme.title && a.programme.description == b.programme.description;
}

// Calls `report(from, to)` for each run of indices in [0, count) where `changed(i)` holds.
template <typename Changed, typename Report>
void epgRowBlockRuns(qsizetype count, Changed changed, Report report)
{
    qsizetype run = -1;
    // Runs one step past the end to close a run that reaches the last index: with count 5 and
    // changes at 1, 2 and 4 it reports (1, 2) and (4, 4).
    for (qsizetype i = 0; i <= count; ++i) {
        const bool differs = i < count && changed(i);
        if (differs && run < 0) run = i;
        if (!differs && run >= 0) {
            report(run, i - 1);
            run = -1;
        }
    }
}

} // namespace

EpgRowBlocks::EpgRowBlocks(QObject* parent) : QAbstractListModel(parent) {}

void EpgRowBlocks::setLayout(EpgGridLayout* layout)
{
    if (layout_ == layout) return;
    if (layout_) disconnect(layout_, nullptr, this, nullptr);
    layout_ = layout;
    if (layout_) {
        // Geometry changes alter the content positions stored in the candidates, so they need a
        // full rebuild. Scrolling and margins leave those positions alone and only move the
        // window.
        connect(layout_, &EpgGridLayout::geometryChanged, this, &EpgRowBlocks::rebuild);
        connect(layout_, &EpgGridLayout::offsetChanged, this, &EpgRowBlocks::followScroll);
        connect(layout_, &EpgGridLayout::marginsChanged, this, &EpgRowBlocks::followScroll);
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
        // The reminder flag is stored in each block when it is made, so a change has to make the
        // blocks again.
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
    // Because of the rounding, a programme that starts at 10:00:30 is marked live at 10:01.
    now_ = minute;
    emit inputsChanged();
    rebuild();
}

qreal EpgRowBlocks::margin() const
{
    return layout_->offscreenMargins() ? layout_->viewportWidth() * marginShare : 0;
}

// Returns the half-open range of candidates that overlap the view plus margin: at offset 3000,
// width 1190 and margin 500 that is 2500 to 4690, and a block ending at 2500 or starting at 4690
// is out. The second loop stops at the first block that starts too late, so candidates must be in
// order of their left edge. An empty result has begin equal to end.
std::pair<qsizetype, qsizetype> EpgRowBlocks::window(qreal margin) const
{
    const qreal from = layout_->offset() - margin;
    const qreal to = layout_->offset() + layout_->width() + margin;
    qsizetype begin = 0;
    while (begin < candidates_.size() && candidates_[begin].right <= from)
        ++begin;
    qsizetype end = begin;
    for (qsizetype i = begin; i < candidates_.size() && candidates_[i].left < to; ++i)
        if (candidates_[i].right > from) end = i + 1;
    return {begin, end};
}

void EpgRowBlocks::place(Block& block) const
{
    const QRectF placed = layout_->placeBlock(block.left, block.right, layout_->offset());
    block.placeX = placed.x();
    block.placeWidth = placed.width();
    block.detail = EpgGridLayout::blockDetail(placed.width());
}

EpgRowBlocks::Block EpgRowBlocks::blockAt(qsizetype candidate) const
{
    const Candidate& c = candidates_[candidate];
    const QList<Programme>& all = programmes_.programmes();
    const Programme& programme = all[c.programme];
    // The start counts as live and the stop does not, so of two programmes that meet at 11:00 only
    // the later is live then. nowTime_ is the one taken by build, so blocks scrolled in later
    // agree with those already shown.
    Block block{c.left, c.right, programme, programme.start <= nowTime_ && nowTime_ < programme.stop,
                rows_ && channel_ && rows_->hasReminder(*channel_, programme)};
    place(block);
    return block;
}

void EpgRowBlocks::classBegin()
{
    // The QML engine calls this before it assigns the properties; until componentComplete the
    // setters store their values without a rebuild each.
    building_ = true;
}

void EpgRowBlocks::componentComplete()
{
    building_ = false;
    rebuild();
}

void EpgRowBlocks::rebuild()
{
    // A list makes its first row before the grid is laid out: that row is built once the
    // layout has a width, not also for none.
    if (building_ || (layout_ && layout_->width() <= 0)) return;
    build();
}

void EpgRowBlocks::build()
{
    channel_ = rows_ ? rows_->channelAt(row_) : nullptr;
    candidates_.clear();
    bool any = false;
    QString logo;
    if (channel_ && layout_ && layout_->rangeStart().isValid()) {
        const EpgTime from = EpgTime::fromDateTime(layout_->rangeStart());
        const EpgTime to = from + std::chrono::milliseconds(layout_->totalMs());
        const QList<Programme>& all = programmes_.of(guide_, channel_, from, to);
        // Taken before thin blocks are dropped, so a row may have programmes and still show no
        // block.
        any = !all.isEmpty();
        nowTime_ = now_.isValid() ? EpgTime::fromDateTime(now_) : EpgTime::now();
        const double k = layout_->scale();
        const qreal column = layout_->channelWidth();
        for (qsizetype i = 0; i < all.size(); ++i) {
            const Programme& programme = all[i];
            // Differences are in microseconds, hence the division before the scale per
            // millisecond. Both ends are cut to the range: with a 190 px column and 1/7200 px per
            // ms, a programme from 30 minutes before the range start to one hour after it runs
            // from 190 to 690.
            const qreal right = column + std::min(programme.stop - from, to - from).count() / 1000.0 * k;
            const qreal left =
                column + std::max(programme.start - from, std::chrono::microseconds(0)).count() / 1000.0 * k;
            // Also drops a programme wholly outside the range, whose right edge comes out before
            // its left.
            if (right - left < EpgGridLayout::minBlockWidth) continue;
            candidates_.append({left, right, i});
        }
        const QString own = channel_->logo().value_or(QString()).trimmed();
        logo = !own.isEmpty() ? own : programmes_.guideIcon().value_or(QString()).trimmed();
    }
    ++rebuilds_;

    // Candidates exist only when there is a layout, so this test also keeps window and margin from
    // using a null one.
    if (candidates_.isEmpty())
        replaceBlocks(0, 0);
    else {
        const auto [begin, end] = window(margin());
        replaceBlocks(begin, end);
    }
    hasProgrammes_ = any;
    logoUrl_ = logo;
    emit blocksChanged();
}

void EpgRowBlocks::replaceBlocks(qsizetype begin, qsizetype end)
{
    const QList<Block> blocksBefore = blocks_;
    const QList<int> inSlotBefore = inSlot_;
    QList<Block> fresh;
    fresh.reserve(end - begin);
    for (qsizetype i = begin; i < end; ++i)
        fresh.append(blockAt(i));
    // The new blocks take the slots of the old ones in order: a row reused for another channel
    // rebinds its delegates, whose blocks mostly stand where the old ones stood. When far fewer
    // blocks show than the row has items, they take the first slots and the surplus items go:
    // a row keeps a few spare items, not one for the most blocks any channel ever listed.
    const qsizetype keep = fresh.size() + spareSlots;
    const bool shrink = slotCount_ > keep;
    // -1 marks a block without a slot, which settleSlots fills in: if the old blocks sat in slots
    // 2, 0, 1 and four come in, they start as 2, 0, 1, -1.
    QList<int> kept(fresh.size(), -1);
    if (shrink)
        std::iota(kept.begin(), kept.end(), 0);
    else
        std::copy_n(slotOf_.cbegin(), std::min(slotOf_.size(), kept.size()), kept.begin());
    added_ += int(std::max<qsizetype>(0, fresh.size() - blocks_.size()));
    // The lists are swapped before settleSlots emits anything, since views read data() back during
    // its signals.
    first_ = begin;
    blocks_ = std::move(fresh);
    slotOf_ = std::move(kept);
    settleSlots(blocksBefore, inSlotBefore);
    // The new blocks took the first slots, so the ones removed at the end are all free.
    if (shrink) {
        beginRemoveRows({}, int(keep), slotCount_ - 1);
        inSlot_.resize(keep);
        slotCount_ = int(keep);
        endRemoveRows();
    }
}

// `at` is a position in blocks_, while `from` and `to` are indices into candidates_. The caller
// sets first_ and then runs settleSlots, which replaces the -1 slots.
void EpgRowBlocks::insertBlocks(qsizetype at, qsizetype from, qsizetype to)
{
    if (from >= to) return;
    QList<Block> made;
    made.reserve(to - from);
    for (qsizetype i = from; i < to; ++i)
        made.append(blockAt(i));
    blocks_.insert(at, to - from, Block());
    std::move(made.begin(), made.end(), blocks_.begin() + at);
    slotOf_.insert(at, to - from, -1);
    added_ += int(to - from);
}

// Here both arguments are positions in blocks_. The slots of the removed blocks become free in
// settleSlots.
void EpgRowBlocks::removeBlocks(qsizetype from, qsizetype to)
{
    if (from >= to) return;
    blocks_.remove(from, to - from);
    slotOf_.remove(from, to - from);
}

// Rebuilds inSlot_ from slotOf_, gives blocks without a slot the lowest free one, and reports only
// slots whose content differs. When the window moves one block to the right, the block that left
// frees its slot, the new one takes it, and that single slot is reported: the others hold the same
// programmes at shifted positions in blocks_.
void EpgRowBlocks::settleSlots(const QList<Block>& blocksBefore, const QList<int>& inSlotBefore)
{
    inSlot_.fill(-1);
    for (qsizetype i = 0; i < slotOf_.size(); ++i)
        if (slotOf_[i] >= 0) inSlot_[slotOf_[i]] = int(i);
    int free = 0;
    for (qsizetype i = 0; i < slotOf_.size(); ++i) {
        if (slotOf_[i] >= 0) continue;
        while (free < inSlot_.size() && inSlot_[free] >= 0)
            ++free;
        if (free == inSlot_.size()) inSlot_.append(-1);
        slotOf_[i] = free;
        inSlot_[free] = int(i);
    }

    const auto changed = [&](qsizetype slot) {
        const int was = inSlotBefore[slot];
        const int is = inSlot_[slot];
        if (was < 0 || is < 0) return (was < 0) != (is < 0);
        return !epgRowBlockSame(blocksBefore[was], blocks_[is]);
    };
    // Only slots the view already knows are compared. slotCount_ stays behind inSlot_ until
    // beginInsertRows, so rowCount is right while dataChanged is emitted.
    epgRowBlockRuns(slotCount_, changed,
                    [&](qsizetype from, qsizetype to) { emit dataChanged(index(int(from)), index(int(to))); });
    if (inSlot_.size() > slotCount_) {
        beginInsertRows({}, slotCount_, int(inSlot_.size() - 1));
        slotCount_ = int(inSlot_.size());
        endInsertRows();
    }
}

void EpgRowBlocks::followScroll()
{
    if (!layout_ || candidates_.isEmpty()) return;
    const auto [wantFrom, wantTo] = window(margin());
    const qsizetype begin = first_;
    const qsizetype end = first_ + blocks_.size();
    if (blocks_.isEmpty() || end <= wantFrom || begin >= wantTo) {
        // A jump: nothing shared, so the delegates take the new blocks in place.
        if (blocks_.isEmpty() && wantFrom == wantTo) return;
        replaceBlocks(wantFrom, wantTo);
        return;
    }
    // Blocks leave as soon as they are past the margin: the items of those that left show those
    // coming in, so scrolling to and fro at the margin's edge makes no item, and a row keeps
    // no more items than the margins ever listed.
    const qsizetype newBegin = wantFrom;
    const qsizetype newEnd = wantTo;
    if (newBegin != begin || newEnd != end) {
        const QList<Block> blocksBefore = blocks_;
        const QList<int> inSlotBefore = inSlot_;
        // The windows overlap here, so each end is trimmed or extended by itself. From 4..8 to
        // 5..9, the first block goes, first_ becomes 5, and candidate 8 is inserted at position 3,
        // the end of the remaining three.
        if (newBegin > begin) removeBlocks(0, newBegin - begin);
        if (newBegin < begin) insertBlocks(0, newBegin, begin);
        // Must be set between the two ends, as the positions below are counted from the new first
        // block.
        first_ = newBegin;
        if (newEnd < end) removeBlocks(newEnd - first_, end - first_);
        if (newEnd > end) insertBlocks(end - first_, end, newEnd);
        settleSlots(blocksBefore, inSlotBefore);
    }
    updatePlaces();
}

void EpgRowBlocks::updatePlaces()
{
    // Only the blocks at the channel column and at the far edge change their place as the
    // timeline moves: those are reported, with the roles that changed.
    static const QList<int> placeRoles{PlaceXRole, PlaceWidthRole, DetailRole};
    static const QList<int> placeAndTimesRoles{PlaceXRole, PlaceWidthRole, DetailRole, TimesRole};
    for (qsizetype i = 0; i < blocks_.size(); ++i) {
        Block& block = blocks_[i];
        const Block was = block;
        place(block);
        if (was.placeX == block.placeX && was.placeWidth == block.placeWidth && was.detail == block.detail)
            continue;
        // TimesRole is empty below timesDetail, so its text needs reading again only when a block
        // crosses that width.
        const bool timesShown = (was.detail >= timesDetail) != (block.detail >= timesDetail);
        // Model rows are slots, so the block index i cannot be used here.
        const QModelIndex slot = index(slotOf_[i]);
        emit dataChanged(slot, slot, timesShown ? placeAndTimesRoles : placeRoles);
    }
}

QString EpgRowBlocks::tipAt(int slot) const
{
    if (slot < 0 || slot >= slotCount_ || inSlot_[slot] < 0) return {};
    const Programme& programme = blocks_[inSlot_[slot]].programme;
    QString tip = programme.title + QLatin1Char('\n') +
                  currentL10n().guideTimeRange(formatClock(programme.start.toDateTime()),
                                               formatClock(programme.stop.toDateTime()));
    if (programme.description && !programme.description->isEmpty())
        tip += QLatin1Char('\n') + *programme.description;
    return tip;
}

int EpgRowBlocks::rowCount(const QModelIndex& parent) const
{
    // Counts free slots as well, so it can be more than the number of blocks shown.
    return parent.isValid() ? 0 : slotCount_;
}

QVariant EpgRowBlocks::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= slotCount_) return {};
    // A free slot shows an empty block, with no place.
    static const Block none;
    const int at = inSlot_[index.row()];
    const Block& block = at >= 0 ? blocks_[at] : none;
    const Programme& programme = block.programme;
    switch (role) {
    case LeftRole:
        return block.left;
    case RightRole:
        return block.right;
    case TitleRole:
        return programme.title;
    case TimesRole:
        // Formatted only for a block wide enough to show it.
        if (block.detail < timesDetail) return QString();
        return currentL10n().guideTimeRange(formatClock(programme.start.toDateTime()),
                                            formatClock(programme.stop.toDateTime()));
    case StartRole:
        // A free slot has no programme, so it gives an invalid date, not one made from an empty
        // programme.
        return at >= 0 ? programme.start.toDateTime() : QDateTime();
    case LiveRole:
        return block.live;
    case ReminderRole:
        return block.reminder;
    case TipRole:
        return tipAt(index.row());
    case PlaceXRole:
        return block.placeX;
    case PlaceWidthRole:
        return block.placeWidth;
    case DetailRole:
        return block.detail;
    }
    return {};
}

QHash<int, QByteArray> EpgRowBlocks::roleNames() const
{
    return {{LeftRole, "blockLeft"},     {RightRole, "blockRight"},         {TitleRole, "title"},
            {TimesRole, "times"},        {StartRole, "start"},              {LiveRole, "live"},
            {ReminderRole, "reminder"},  {TipRole, "tip"},                  {PlaceXRole, "placeX"},
            {PlaceWidthRole, "placeWidth"}, {DetailRole, "detail"}};
}
