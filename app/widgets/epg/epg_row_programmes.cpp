/*
 * Keeps the programmes last read for a channel: the same inputs return the stored list, a new time
 * range reads the guide again, and only a new guide or channel resolves the id anew.
 */
#include "app/widgets/epg/epg_row_programmes.h"

const QList<Programme>& EpgRowProgrammes::of(const EpgGuidePtr& guide, const ChannelPtr& channel,
                                             EpgTime from, EpgTime to)
{
    const bool sameChannel = guide == guide_ && channel == channel_;
    if (sameChannel && from == from_ && to == to_) return programmes_;
    if (!sameChannel) {
        guide_ = guide;
        channel_ = channel;
        id_ = guide && channel ? guide->resolveChannelId(*channel) : std::nullopt;
    }
    from_ = from;
    to_ = to;
    // Without a guide or channel there is no id, so guide_ isn't touched when null.
    programmes_ = id_ ? guide_->between(*id_, from, to) : QList<Programme>();
    return programmes_;
}

std::optional<QString> EpgRowProgrammes::guideIcon() const
{
    if (!guide_ || !id_) return std::nullopt;
    const EpgChannel* channel = guide_->channel(*id_);
    return channel ? channel->icon : std::nullopt;
}
