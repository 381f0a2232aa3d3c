#pragma once

#include <QByteArray>

// A provider-style M3U playlist with `entries` entries: a header with guide URLs, then about
// 60 % live channels (guide id and name, logo, group, country, language, number, sometimes
// catch-up and request headers), 30 % movies and 10 % series episodes with long artwork
// links, panel-style stream URLs and some non-ASCII names. About 330 bytes per entry; the
// same seed gives the same text.
enum class M3uLiveChannels {
    plain,     // "US: News Sport HD" in "US | Kids Drama"
    organizer, // named as the organizer meets them (OrganizerLiveGenerator)
};
struct M3uPlaylistVariety {
    // Every live channel with its own catch-up template (a per-channel timeshift address, as
    // many panels write them, all with the same number of days) and every live channel with its
    // own user agent.
    bool perEntryCatchupSources = false;
    bool perEntryUserAgents = false;
    // All entries in one group, country and language, as lists exported without categories.
    bool oneGroup = false;
    M3uLiveChannels live = M3uLiveChannels::plain;
};
QByteArray generateM3uPlaylist(int entries, unsigned seed = 1, M3uPlaylistVariety variety = {});
QByteArray generateM3uPlaylist(int entries, unsigned seed, M3uLiveChannels live);
