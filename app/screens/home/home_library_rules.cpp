/*
 * Fills the set of replaceable rules with the library's functions: three are plain function
 * pointers, and the suggestions go through a small adapter.
 */
#include "app/screens/home/home_library_rules.h"

#include "app/habits/viewing_habits_controller.h"

HomeLibraryRules HomeLibraryRules::library()
{
    HomeLibraryRules rules;
    rules.suggestions = [](const ViewingHabitsController& habits, const QString& sourceId,
                           const Lookup& lookup, const Hidden& hidden) {
        QList<ChannelPtr> channels;
        // A rule answers bare channels, so the rest of a suggestion is dropped and its order kept.
        for (const HabitSuggestion& suggestion : habits.suggestions(sourceId, lookup, hidden))
            channels.append(suggestion.channel);
        return channels;
    };
    // The leading :: picks the free function; without it the name would find the member of this
    // struct.
    rules.continueWatching = &::continueWatching;
    rules.afterMovie = &upNextAfterMovie;
    rules.afterEpisode = &upNextAfterEpisode;
    return rules;
}
