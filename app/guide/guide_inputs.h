#pragma once

#include <QDateTime>

#include "core/epg/epg_filter.h"
#include "core/epg/epg_guide.h"
#include "core/epg/epg_time.h"
#include "core/models/playlist.h"

// The span of programmes a playlist's guide keeps: from three hours back to two days ahead,
// or one hour back to eight ahead in lite mode, which shrinks what is parsed and held.
struct GuideWindow {
    EpgTime from;
    EpgTime now;
    EpgTime to;
};

GuideWindow guideWindowAt(const QDateTime& now, bool lite);

// The guide of the events that the live channels' names announce. For a worker: it reads the
// whole catalog.
EpgGuidePtr guideFromChannelNames(const Playlist& playlist, const GuideWindow& window);

// What a guide download keeps of a playlist: every entry's guide id and names, or only the
// live channels' in lite mode. For a worker.
PackedEpgFilter guideDownloadFilter(const Playlist& playlist, const GuideWindow& window, bool lite);
