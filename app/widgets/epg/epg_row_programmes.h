#pragma once

#include "core/epg/epg_guide.h"
#include "core/models/channel.h"

#include <QList>

// The programmes of one grid row over the scrollable time, read once per channel and guide.
class EpgRowProgrammes {
public:
    // The programmes of `channel` in [from, to); the guide resolves the channel once.
    const QList<Programme>& of(const EpgGuidePtr& guide, const ChannelPtr& channel, EpgTime from, EpgTime to);
    // The guide channel's icon, when the guide knows the channel.
    std::optional<QString> guideIcon() const;
    // The programmes last read.
    const QList<Programme>& programmes() const { return programmes_; }

private:
    EpgGuidePtr guide_;
    ChannelPtr channel_;
    std::optional<QString> id_;
    EpgTime from_;
    EpgTime to_;
    QList<Programme> programmes_;
};
