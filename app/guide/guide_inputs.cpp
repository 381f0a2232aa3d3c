/*
 * Works out the time window of a guide load and applies it to a playlist, for the events in live
 * channel names and for the download's filter.
 */
#include "guide_inputs.h"

#include "core/epg/channel_schedules.h"

#include <chrono>

GuideWindow guideWindowAt(const QDateTime& now, bool lite)
{
    using namespace std::chrono_literals;
    const EpgTime at = EpgTime::fromDateTime(now);
    return lite ? GuideWindow{at - 1h, at, at + 8h} : GuideWindow{at - 3h, at, at + 48h};
}

EpgGuidePtr guideFromChannelNames(const Playlist& playlist, const GuideWindow& window)
{
    return guideFromChannelSchedules(playlist.catalog().live, window.from, window.now, window.to);
}

PackedEpgFilter guideDownloadFilter(const Playlist& playlist, const GuideWindow& window, bool lite)
{
    // Only the two ends of the window limit a download; `now` matters just to the names' events.
    return packedEpgFilterFor(lite ? playlist.catalog().live : playlist.channels(), window.from, window.to);
}
