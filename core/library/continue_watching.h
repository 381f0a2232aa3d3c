#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "core/library/up_next.h"
#include "core/library/watch_progress.h"
#include "core/lists/key_lookup.h"
#include "core/models/series.h"

// A row of "continue watching": a movie in progress, or the episode of a series to go on with.
struct ContinueItem {
    ChannelPtr entry;
    QString title;                           // movie name or series title
    std::optional<QString> group;            // movies
    std::optional<EpisodePosition> episode;  // episodes
    std::optional<QString> logo;
    std::optional<WatchProgress> progress;   // none for a next episode
    bool isNextEpisode = false;
};

using HiddenTest = std::function<bool(const Channel&)>;
using ProgressOfKey = std::function<std::optional<WatchProgress>(const QString& key)>;
using SeriesOfEpisode = std::function<SeriesPtr(const Channel&)>;

// The items to go on with, most recent first, at most 12. The rules come with the library;
// until then there is nothing to continue.
QList<ContinueItem> continueWatching(const KeyLookup& lookup, const HiddenTest& hidden,
                                     const QList<HistoryItem>& history, const ProgressOfKey& progressOf,
                                     const SeriesOfEpisode& seriesOf);
