/*
 * Picks what the viewer can go on with in one pass over the history, keeping its order. A line's
 * key leads to its entry, then to its progress and, for an episode, its series. An entry with no
 * series gives a row while it is in progress; an episode with one stands for its whole show, and
 * the first started line that gets that far settles the show's row.
 */
#include "core/library/continue_watching.h"

#include "core/models/library_keys.h"

#include <QSet>

namespace {

constexpr qsizetype continueLimit = 12;

// A completed episode counts as started whatever its stored position, so that it can lead on to
// the next episode.
bool continueStarted(const WatchProgress& progress)
{
    return progress.completed || progress.position >= WatchProgress::startedAfter;
}

} // namespace

QList<ContinueItem> continueWatching(const ChannelOfKey& lookup, const HiddenTest& hidden,
                                     const QList<HistoryEntry>& history, const ProgressOfKey& progressOf,
                                     const SeriesOfEpisode& seriesOf)
{
    QList<ContinueItem> items;
    QSet<QString> usedShows;
    for (const HistoryEntry& line : history) {
        if (items.size() == continueLimit) break;
        // The callbacks may be empty: without `lookup` no line gives a row, and without `hidden`
        // no entry is left out.
        const ChannelPtr entry = lookup ? lookup(line.key) : nullptr;
        if (!entry || entry->kind() == ContentKind::live || (hidden && hidden(*entry))) continue;
        const std::optional<WatchProgress> progress = progressOf ? progressOf(line.key) : std::nullopt;
        const SeriesPtr series =
            entry->kind() == ContentKind::series && seriesOf ? seriesOf(*entry) : nullptr;

        if (!series) {
            if (!progress || !progress->isInProgress()) continue;
            items.append(
                {entry, entry->name(), entry->group(), std::nullopt, entry->logo(), progress, false});
            continue;
        }
        if (!progress || !continueStarted(*progress)) continue;
        const QString show = showKey(series->title);
        if (usedShows.contains(show)) continue;
        // Marked before the row is certain: when a finished episode has no next one to offer,
        // older lines of the same show must not bring it back.
        usedShows.insert(show);

        if (progress->completed) {
            const UpNext next = upNextAfterEpisode(series, entry);
            if (!next.next || (hidden && hidden(*next.next))) continue;
            const std::optional<WatchProgress> nextProgress =
                progressOf ? progressOf(contentKey(*next.next)) : std::nullopt;
            if (nextProgress && nextProgress->completed) continue;
            items.append(
                {next.next, series->title, std::nullopt, next.episode, next.logo, std::nullopt, true});
            continue;
        }
        std::optional<EpisodePosition> position;
        const QString url = entry->url();
        for (const Episode& episode : series->episodes) {
            if (episode.channel->url() != url) continue;
            position = episodePosition(episode, *series);
            break;
        }
        items.append({entry, series->title, std::nullopt, position,
                      series->logo ? series->logo : entry->logo(), progress, false});
    }
    return items;
}
