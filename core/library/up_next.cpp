/*
 * Chooses what to offer once a movie or an episode has ended. Both entry points first find the
 * finished item by its URL and return the entry that follows, if there is one. Otherwise they fill
 * a short list of suggestions, movies from the category and a wider pool, series from the related
 * ones. A null item gives an empty answer.
 */
#include "core/library/up_next.h"

#include "core/models/library_keys.h"

namespace {

constexpr qsizetype upNextSuggestionLimit = 8;

UpNextSuggestion upNextOfSeries(const Series& series)
{
    UpNextSuggestion suggestion;
    // Needs at least one episode; upNextAfterEpisode passes over series without any before it
    // calls this.
    suggestion.channel = series.episodes.first().channel;
    suggestion.title = series.title;
    suggestion.logo = series.logo;
    suggestion.isSeries = true;
    suggestion.seasonCount = int(series.seasons().size());
    suggestion.episodeCount = int(series.episodes.size());
    return suggestion;
}

UpNextSuggestion upNextOfMovie(const ChannelPtr& movie)
{
    UpNextSuggestion suggestion;
    suggestion.channel = movie;
    suggestion.title = movie->name();
    suggestion.group = movie->group();
    suggestion.logo = movie->logo();
    return suggestion;
}

} // namespace

std::optional<EpisodePosition> episodePosition(const Episode& episode, const Series& series)
{
    if (!episode.episode) return std::nullopt;
    EpisodePosition position;
    position.number = int(*episode.episode);
    if (episode.season && series.seasons().size() >= 2) position.season = int(*episode.season);
    return position;
}

UpNext upNextAfterMovie(const QList<ChannelPtr>& list, const ChannelPtr& item, const QList<ChannelPtr>& pool,
                        const QSet<QString>& watchedKeys)
{
    UpNext answer;
    if (!item) return answer;
    qsizetype at = -1;
    for (qsizetype i = 0; i < list.size() && at < 0; ++i)
        if (list.at(i)->url() == item->url()) at = i;
    // An item that is not in the list has no later entry to look for and goes straight to the
    // suggestions.
    if (at >= 0) {
        for (qsizetype i = at + 1; i < list.size(); ++i) {
            const ChannelPtr& next = list.at(i);
            if (watchedKeys.contains(contentKey(*next))) continue;
            answer.next = next;
            answer.title = next->name();
            answer.group = next->group();
            answer.logo = next->logo();
            return answer;
        }
    }
    // Also reached when every later entry is watched. The scan then starts again at the top of the
    // list, so unwatched entries before the item can be offered. Starting the set with the item
    // keeps the item itself out.
    QSet<const Channel*> taken{item.get()};
    for (const QList<ChannelPtr>* from : {&list, &pool}) {
        for (const ChannelPtr& candidate : *from) {
            if (answer.suggestions.size() == upNextSuggestionLimit) return answer;
            if (taken.contains(candidate.get()) || watchedKeys.contains(contentKey(*candidate))) continue;
            taken.insert(candidate.get());
            answer.suggestions.append(upNextOfMovie(candidate));
        }
    }
    return answer;
}

UpNext upNextAfterEpisode(const SeriesPtr& series, const ChannelPtr& item, const QList<SeriesPtr>& related,
                          const QSet<QString>& excludedShowKeys)
{
    UpNext answer;
    if (!series || !item) return answer;
    const QList<Episode>& episodes = series->episodes;
    for (qsizetype i = 0; i < episodes.size(); ++i) {
        if (episodes.at(i).channel->url() != item->url()) continue;
        if (i + 1 < episodes.size()) {
            const Episode& next = episodes.at(i + 1);
            answer.next = next.channel;
            answer.title = series->title;
            answer.episode = episodePosition(next, *series);
            answer.logo = series->logo ? series->logo : next.channel->logo();
            return answer;
        }
        // The last episode has no successor, so control goes on to the related series, just as it
        // does for an item that was not found.
        break;
    }
    // Shows are compared by showKey, so excludedShowKeys must hold keys made the same way.
    const QString ownKey = showKey(series->title);
    for (const SeriesPtr& other : related) {
        if (answer.suggestions.size() == upNextSuggestionLimit) break;
        if (!other || other->episodes.isEmpty()) continue;
        const QString key = showKey(other->title);
        if (key == ownKey || excludedShowKeys.contains(key)) continue;
        answer.suggestions.append(upNextOfSeries(*other));
    }
    return answer;
}
