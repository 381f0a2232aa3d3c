#pragma once

#include <QList>

#include <functional>

#include "core/epg/epg_guide.h"
#include "core/models/channel.h"

// Reads the events that channel names announce ("20:00 Final ..."): given a run of playlist
// channels, the earliest programme end, now and the latest programme start, a guide with one
// channel per entry whose event falls in that window. Injected into the application controller.
using ChannelScheduleReader = std::function<EpgGuidePtr(
    const QList<ChannelPtr>& channels, EpgTime earliestEnd, EpgTime now, EpgTime latestStart)>;

// Finds no event in any name.
ChannelScheduleReader noChannelSchedules();
// Reads the events with guideFromChannelSchedules in the system's time zone.
ChannelScheduleReader channelSchedules();
