#include "core/epg/channel_schedule_reader.h"

ChannelScheduleReader noChannelSchedules()
{
    return [](const QList<ChannelPtr>&, EpgTime, EpgTime, EpgTime) { return EpgGuide::empty(); };
}
