/*
 * Keeps the focus as a row number and a start time rather than a pointer into the guide, and looks
 * the programme up again for each step. Both entering and moving pick a target through the time
 * lookup and then go through one function that stores it, signals and scrolls. An invalid start
 * stands for the channel cell, so a row without programmes falls back to it.
 */
#include "app/widgets/epg/epg_grid_focus.h"

#include "app/widgets/epg/epg_grid_layout.h"
#include "app/widgets/epg/epg_grid_rows.h"

#include <utility>

EpgGridFocus::EpgGridFocus(QObject* parent) : QObject(parent) {}

const QList<Programme>& EpgGridFocus::programmesOf(int row)
{
    static const QList<Programme> none;
    if (!layout_ || !rows_ || !layout_->rangeStart().isValid()) return none;
    const EpgTime from = EpgTime::fromDateTime(layout_->rangeStart());
    const EpgTime to = from + std::chrono::milliseconds(layout_->totalMs());
    return programmes_.of(guide_, rows_->channelAt(row), from, to);
}

EpgTime EpgGridFocus::leftEdge() const
{
    const QDateTime left = layout_ ? layout_->leftTime() : QDateTime();
    return left.isValid() ? EpgTime::fromDateTime(left) : EpgTime::now();
}

std::optional<Programme> EpgGridFocus::under(int row, EpgTime time)
{
    const QList<Programme>& all = programmesOf(row);
    // Relies on the list being in time order. With programmes 18–19 and 20–21, both 19:00 and
    // 19:30 give the second, since a stop equal to the time does not count; 22:00 gives the last.
    for (const Programme& programme : all)
        if (programme.stop > time) return programme;
    if (!all.isEmpty()) return all.last();
    return std::nullopt;
}

void EpgGridFocus::focus(int row, const std::optional<Programme>& programme)
{
    row_ = row;
    start_ = programme ? programme->start.toDateTime() : QDateTime();
    emit changed();
    emit revealRow(row_);
    if (programme && layout_) layout_->reveal(start_);
}

void EpgGridFocus::enter()
{
    const int count = rows_ ? rows_->count() : 0;
    if (count == 0) return;
    // The exchange clears the hold even if the lookup fails, so it serves one entry only; a
    // programme no longer in the row leads to the left edge below.
    if (std::exchange(held_, false) && row_ >= 0 && row_ < count && start_.isValid()) {
        const EpgTime start = EpgTime::fromDateTime(start_);
        for (const Programme& programme : programmesOf(row_))
            if (programme.start == start) return focus(row_, programme);
    }
    focus(std::clamp(row_, 0, count - 1), under(std::clamp(row_, 0, count - 1), leftEdge()));
}

void EpgGridFocus::hold(int row, const QDateTime& start)
{
    held_ = start.isValid();
    if (row == row_ && start == start_) return;
    row_ = row;
    start_ = start;
    emit changed();
}

bool EpgGridFocus::move(int later, int down)
{
    held_ = false;
    const int count = rows_ ? rows_->count() : 0;
    if (count == 0) return false;
    // The row count may have shrunk since the row was stored.
    row_ = std::clamp(row_, 0, count - 1);
    if (down != 0) {
        const int to = row_ + (down > 0 ? 1 : -1);
        if (to < 0 || to >= count) return false;
        if (onChannel()) {
            focus(to, std::nullopt);
            // A programme that began at 19:30 with the left edge at 20:00 is matched at 20:00, so
            // the target is not one already scrolled out.
            return true;
        }
        // The same time: the focused programme's start, or the left edge when that is later.
        const EpgTime at = std::max(EpgTime::fromDateTime(start_), leftEdge());
        focus(to, under(to, at));
        return true;
    }
    if (later == 0) return true;
    const QList<Programme>& all = programmesOf(row_);
    if (onChannel()) {
        if (later < 0) return false;
        const auto first = under(row_, leftEdge());
        if (first) focus(row_, first);
        return true;
    }
    const EpgTime at = EpgTime::fromDateTime(start_);
    qsizetype here = -1;
    for (qsizetype i = 0; i < all.size(); ++i)
        if (all[i].start == at) here = i;
    // The stored start is no longer in the row's list, so this step only settles on the programme
    // at that time.
    if (here < 0) {
        focus(row_, under(row_, at));
        return true;
    }
    // On the last programme nothing moves, yet the key counts as handled.
    if (later > 0) {
        if (here + 1 < all.size()) focus(row_, all[here + 1]);
        return true;
    }
    focus(row_, here > 0 ? std::optional<Programme>(all[here - 1]) : std::nullopt);
    return true;
}
