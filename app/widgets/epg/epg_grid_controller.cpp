/*
 * Passes move requests on to the attached grid layout and takes back the start it shows,
 * announcing only real changes.
 */
#include "app/widgets/epg/epg_grid_controller.h"

#include "app/widgets/epg/epg_grid_layout.h"

void EpgGridController::goTo(const QDateTime& time)
{
    if (layout_ && time.isValid()) layout_->animateTo(time);
}

void EpgGridController::shiftBy(std::chrono::milliseconds by)
{
    if (layout_) layout_->animateBy(by);
}

void EpgGridController::attach(EpgGridLayout* layout)
{
    layout_ = layout;
}

void EpgGridController::detach(EpgGridLayout* layout)
{
    // A newer grid may have attached already, and the old one's late detach must not drop it.
    if (layout_ == layout) layout_ = nullptr;
}

void EpgGridController::setVisibleStart(const QDateTime& time)
{
    if (!time.isValid()) return;
    const qint64 minute = 60'000;
    qint64 ms = time.toMSecsSinceEpoch();
    // Rounds down for times before 1970 too: -1 gives a remainder of 59,999 and so -60,000.
    ms -= ((ms % minute) + minute) % minute;
    const QDateTime truncated = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
    if (visibleStart_ && *visibleStart_ == truncated) return;
    visibleStart_ = truncated;
    emit changed();
}
