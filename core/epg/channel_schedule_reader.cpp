/*
 * Offers two interchangeable readers as callables: one answers with the shared empty guide, the
 * other forwards its arguments to guideFromChannelSchedules.
 */
#include "core/epg/channel_schedule_reader.h"

#include "core/epg/channel_schedules.h"

ChannelScheduleReader noChannelSchedules()
{
    return [](const QList<ChannelPtr>&, EpgTime, EpgTime, EpgTime) { return EpgGuide::empty(); };
}

ChannelScheduleReader channelSchedules()
{
    return [](const QList<ChannelPtr>& channels, EpgTime from, EpgTime now, EpgTime to) {
        // The zone is left to its default argument, which is evaluated at each call.
        return guideFromChannelSchedules(channels, from, now, to);
    };
}
