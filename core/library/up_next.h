#pragma once

#include <QString>

#include <optional>

#include "core/models/channel.h"

// Where an episode stands in its series; the season is left out when the series has fewer
// than two distinct seasons.
struct EpisodePosition {
    std::optional<int> season;
    int number = 0;

    bool operator==(const EpisodePosition&) const = default;
};

// A title offered after playback ends: a movie, or a series through its first episode.
struct UpNextSuggestion {
    ChannelPtr channel;
    QString title;
    std::optional<QString> group;   // movies only
    std::optional<QString> logo;
    bool isSeries = false;
    int seasonCount = 0;            // distinct seasons; 0 for a movie
    int episodeCount = 0;           // 0 for a movie
};
