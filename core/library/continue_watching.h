#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <optional>

#include "core/library/up_next.h"
#include "core/library/watch_history.h"
#include "core/library/watch_progress.h"
#include "core/lists/key_lookup.h"
#include "core/models/series.h"

// A row of "continue watching": a movie in progress, or the episode of a series to go on with.
struct ContinueItem {
    ChannelPtr entry;
    QString title;                          // movie name or series title
    std::optional<QString> group;           // movies
    std::optional<EpisodePosition> episode; // episodes
    std::optional<QString> logo;
    std::optional<WatchProgress> progress; // none for a next episode
    bool isNextEpisode = false;
};

using ChannelOfKey = std::function<ChannelPtr(const QString& key)>;
using HiddenTest = std::function<bool(const Channel&)>;
using ProgressOfKey = std::function<std::optional<WatchProgress>(const QString& key)>;
using SeriesOfEpisode = std::function<SeriesPtr(const Channel&)>;

// The items to go on with, from the history (newest first), at most 12: movies started and not
// finished, and per series its most recent started episode, or the episode after a finished one.
// `lookup` finds a key's entry; `hidden` leaves entries out (wrong kind, locked); `seriesOf` finds
// an episode's series.
QList<ContinueItem> continueWatching(const ChannelOfKey& lookup, const HiddenTest& hidden,
                                     const QList<HistoryEntry>& history, const ProgressOfKey& progressOf,
                                     const SeriesOfEpisode& seriesOf);
