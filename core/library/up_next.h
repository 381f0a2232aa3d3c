#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

#include "core/models/channel.h"
#include "core/models/series.h"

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

// What comes after an item: the next entry, or suggestions when there is none.
struct UpNext {
    ChannelPtr next;                          // null: see suggestions
    QString title;
    std::optional<EpisodePosition> episode;
    std::optional<QString> group;
    std::optional<QString> logo;
    QList<UpNextSuggestion> suggestions;

    bool isEmpty() const { return !next && suggestions.isEmpty(); }
};

// The rules come with the library; until then nothing comes next.
UpNext upNextAfterMovie(const QList<ChannelPtr>& list, const ChannelPtr& item, const QList<ChannelPtr>& pool,
                        const QSet<QString>& watchedKeys);
UpNext upNextAfterEpisode(const SeriesPtr& series, const ChannelPtr& item, const QList<SeriesPtr>& related,
                          const QSet<QString>& excludedShowKeys);
