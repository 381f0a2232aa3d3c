#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <functional>

#include "core/library/continue_watching.h"
#include "core/library/up_next.h"

class ViewingHabitsController;

// The library's rules that the home views call: viewing-habit suggestions, continue watching and
// the two up-next rules. The home gives them the lookups, hidden tests and pools it builds; a
// test puts spies in their place.
struct HomeLibraryRules {
    using Lookup = std::function<ChannelPtr(const QString&)>;
    using Hidden = std::function<bool(const Channel&)>;

    std::function<QList<ChannelPtr>(const ViewingHabitsController& habits, const QString& sourceId,
                                    const Lookup& lookup, const Hidden& hidden)>
        suggestions;
    std::function<QList<ContinueItem>(const KeyLookup& lookup, const HiddenTest& hidden,
                                      const QList<HistoryEntry>& history, const ProgressOfKey& progressOf,
                                      const SeriesOfEpisode& seriesOf)>
        continueWatching;
    std::function<UpNext(const QList<ChannelPtr>& list, const ChannelPtr& item, const QList<ChannelPtr>& pool,
                         const QSet<QString>& watchedKeys)>
        afterMovie;
    std::function<UpNext(const SeriesPtr& series, const ChannelPtr& item, const QList<SeriesPtr>& related,
                         const QSet<QString>& excludedShowKeys)>
        afterEpisode;

    // The library's own rules.
    static HomeLibraryRules library();
};
