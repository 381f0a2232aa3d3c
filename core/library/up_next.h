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
    std::optional<QString> group; // movies only
    std::optional<QString> logo;
    bool isSeries = false;
    int seasonCount = 0;  // distinct seasons; 0 for a movie
    int episodeCount = 0; // 0 for a movie
};

// What comes after an item: the next entry, or suggestions when there is none.
struct UpNext {
    ChannelPtr next; // null: see suggestions
    QString title;
    std::optional<EpisodePosition> episode;
    std::optional<QString> group;
    std::optional<QString> logo;
    QList<UpNextSuggestion> suggestions;

    bool isEmpty() const { return !next && suggestions.isEmpty(); }
};

// The episode's number, with its season when the series has two distinct seasons or more;
// nothing for an episode without a number.
std::optional<EpisodePosition> episodePosition(const Episode& episode, const Series& series);

// After a movie: the first later entry of `list` (its category) not in `watchedKeys`; else up to
// 8 suggestions from `list`, then `pool`, none watched and none twice.
UpNext upNextAfterMovie(const QList<ChannelPtr>& list, const ChannelPtr& item, const QList<ChannelPtr>& pool,
                        const QSet<QString>& watchedKeys);
// After an episode: the next one of its series (the last of a season is followed by the first of
// the next); after the last, or for an entry the series lacks, up to 8 of the related series
// other than this one and those in `excludedShowKeys`.
UpNext upNextAfterEpisode(const SeriesPtr& series, const ChannelPtr& item,
                          const QList<SeriesPtr>& related = {}, const QSet<QString>& excludedShowKeys = {});
