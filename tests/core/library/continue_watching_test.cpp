/*
 * Tests the list of things to continue watching and the choice of what to play next, on a small
 * catalog built in memory. ContinueFixture creates entries and files them in its maps, played adds
 * history and progress, and run hands continueWatching lambdas that look things up in those maps.
 * Entries must be made before they are played, and played in order from oldest to newest. The
 * up-next tests use the fixture only to make entries and pass their own lists.
 */
#include <gtest/gtest.h>

#include <QHash>

#include "core/library/continue_watching.h"
#include "core/library/up_next.h"
#include "core/models/library_keys.h"

using namespace std::chrono_literals;

namespace {

// A hand-made catalog: movies and episodes by name, series by title, progress by key.
struct ContinueFixture {
    QHash<QString, ChannelPtr> byKey;
    QHash<QString, SeriesPtr> seriesByTitle;
    // Keyed by address, which works because byKey holds the same shared entry: the lookup by key
    // in run returns the very object whose address was stored here, and keeps it alive.
    QHash<const Channel*, SeriesPtr> seriesOfEntry;
    QHash<QString, WatchProgress> progress;
    QList<HistoryEntry> history;
    // Shared by movies and episodes, so that each created entry gets a URL of its own.
    int next = 1;

    ChannelPtr movie(const QString& name, const QString& group = QStringLiteral("Cine"))
    {
        // Only name, URL and group are filled in, so the kind that run filters on has to follow
        // from these.
        ChannelFields fields;
        fields.name = name;
        fields.url = QStringLiteral("http://h/movie/u/p/%1.mp4").arg(next++);
        fields.group = group;
        const ChannelPtr entry = Channel::create(fields);
        byKey.insert(contentKey(*entry), entry);
        return entry;
    }
    // Episodes given as {season (0: none), number}.
    SeriesPtr series(const QString& title, const QList<std::pair<int, int>>& numbers,
                     const QString& group = QStringLiteral("Drama"))
    {
        auto show = std::make_shared<Series>();
        show->title = title;
        show->groups = {group};
        for (const auto& [season, number] : numbers) {
            ChannelFields fields;
            fields.name = QStringLiteral("%1 S%2E%3").arg(title).arg(season).arg(number);
            fields.url = QStringLiteral("http://h/series/u/p/%1.mp4").arg(next++);
            fields.group = group;
            const ChannelPtr entry = Channel::create(fields);
            byKey.insert(contentKey(*entry), entry);
            // Season 0 is stored as no season, though the name made above still says S0.
            show->episodes.append({entry, season ? std::optional<qint64>(season) : std::nullopt, number});
        }
        for (const Episode& episode : show->episodes)
            seriesOfEntry.insert(episode.channel.get(), show);
        seriesByTitle.insert(title, show);
        return show;
    }
    ChannelPtr episode(const QString& title, int index) const
    {
        return seriesByTitle.value(title)->episodes.at(index).channel;
    }

    // Plays entries, oldest first, each to a position (completed past the duration).
    void played(const ChannelPtr& entry, std::chrono::seconds position, bool completed = false)
    {
        // The same key joins history, progress and byKey. The time is the history's size before
        // the insertion, so plays get 0 s, 1 s, 2 s and so on, and prepending keeps the newest
        // first. Playing an entry again adds a history row but replaces its progress.
        const QString key = contentKey(*entry);
        history.prepend({key, LibraryTime(std::chrono::seconds(history.size()))});
        // The duration is 100 minutes for every entry, and completion is what the caller says, not
        // worked out from the position.
        progress.insert(key, WatchProgress{position, 100min, {}, completed});
    }

    // The second lambda answers whether an entry is hidden. It hides every other kind, so the
    // argument decides which list comes out of one common history.
    QList<ContinueItem> run(ContentKind kind = ContentKind::movie) const
    {
        return continueWatching([this](const QString& key) { return byKey.value(key); },
                                [kind](const Channel& entry) { return entry.kind() != kind; }, history,
                                [this](const QString& key) -> std::optional<WatchProgress> {
                                    // A missing key must give no value: taking a default
                                    // WatchProgress instead would make an entry without progress
                                    // look like one at position zero.
                                    const auto found = progress.constFind(key);
                                    return found == progress.constEnd() ? std::nullopt
                                                                        : std::optional(*found);
                                },
                                [this](const Channel& entry) { return seriesOfEntry.value(&entry); });
    }
};

} // namespace

TEST(ContinueWatchingTest, StartedMoviesNewestFirstAtMostTwelve)
{
    ContinueFixture f;
    for (int i = 0; i < 30; ++i)
        f.played(f.movie(QStringLiteral("Movie %1").arg(i)), 20min);
    const QList<ContinueItem> items = f.run();
    // Movie 29 was played last, so twelve items run from 29 down to 18.
    ASSERT_EQ(items.size(), 12);
    EXPECT_EQ(items.first().title, QStringLiteral("Movie 29"));
    EXPECT_EQ(items.last().title, QStringLiteral("Movie 18"));
    EXPECT_EQ(items.first().group, QStringLiteral("Cine"));
    EXPECT_FALSE(items.first().episode);
    EXPECT_EQ(items.first().progress->position, 20min);

    ContinueFixture none;
    // With "Started" below this pins the lower limit: 14 seconds is too little and 15 is enough. A
    // completed movie and one in the history without progress are left out as well.
    none.played(none.movie("Barely"), 14s);
    none.played(none.movie("Done"), 100min, true);
    const ChannelPtr unplayed = none.movie("No progress");
    none.history.prepend({contentKey(*unplayed), LibraryTime(1h)});
    none.played(none.movie("Started"), 15s);
    const QList<ContinueItem> only = none.run();
    ASSERT_EQ(only.size(), 1);
    EXPECT_EQ(only.first().title, QStringLiteral("Started"));
}

TEST(ContinueWatchingTest, EachSeriesOnceThroughItsLatestStartedEpisodeOrTheNextOne)
{
    struct Case {
        const char* what;
        // Episode indexes of "Show" played, oldest first, with position and completion.
        QList<std::tuple<int, std::chrono::seconds, bool>> plays;
        int item; // episode index of the one item, or -1 for none
        bool isNext;
    };
    // Indexes 0 to 3 stand for S1E1, S1E2, S2E1 and S2E2. In the first row the newest play, 10
    // seconds of S1E2, is too short to count, so the older S1E1 is offered. In the second the
    // completed S1E2 wins over the older started S1E1 and leads to S2E1. When there is no next
    // episode, or it is already completed, the series is left out instead of falling back to an
    // older started one.
    const Case cases[] = {
        {"an older started episode beats a newer untouched one",
         {{0, 20min, false}, {1, 10s, false}},
         0,
         false},
        {"a completed newest episode gives the next one", {{0, 20min, false}, {1, 100min, true}}, 2, true},
        {"nothing when that next one is completed", {{2, 100min, true}, {1, 100min, true}}, -1, false},
        {"nothing after the last episode", {{0, 20min, false}, {3, 100min, true}}, -1, false},
        {"the last of a season is followed by the next season's first", {{1, 100min, true}}, 2, true},
    };
    for (const Case& c : cases) {
        ContinueFixture f;
        f.series("Show", {{1, 1}, {1, 2}, {2, 1}, {2, 2}});
        for (const auto& [index, position, completed] : c.plays)
            f.played(f.episode("Show", index), position, completed);
        const QList<ContinueItem> items = f.run(ContentKind::series);
        if (c.item < 0) {
            EXPECT_TRUE(items.isEmpty()) << c.what;
            continue;
        }
        ASSERT_EQ(items.size(), 1) << c.what;
        EXPECT_EQ(items.first().entry, f.episode("Show", c.item)) << c.what;
        EXPECT_EQ(items.first().isNextEpisode, c.isNext) << c.what;
        // A next episode is offered without progress, whereas a started one carries its own.
        EXPECT_EQ(items.first().progress.has_value(), !c.isNext) << c.what;
        EXPECT_EQ(items.first().title, QStringLiteral("Show")) << c.what;
        // Items of a known series have no group; only an entry without a series shows one, as the
        // next test checks.
        EXPECT_FALSE(items.first().group) << c.what;
    }
}

TEST(ContinueWatchingTest, EpisodePositionsAndEpisodesWithoutASeries)
{
    ContinueFixture f;
    f.series("One season", {{1, 1}, {1, 2}});
    f.series("Two seasons", {{1, 1}, {2, 1}, {2, 2}});
    f.played(f.episode("One season", 1), 5min);
    f.played(f.episode("Two seasons", 2), 5min);
    // An episode the catalog knows no series of: shown as it is, with its group.
    ChannelFields loose;
    loose.name = "Loose S01E01";
    loose.url = "http://h/series/u/p/999.mp4";
    loose.group = "Odd";
    const ChannelPtr orphan = Channel::create(loose);
    f.byKey.insert(contentKey(*orphan), orphan);
    f.played(orphan, 5min);

    const QList<ContinueItem> items = f.run(ContentKind::series);
    // Newest first, so the orphan, played last, leads. The season appears only where the series
    // has more than one: S2E2 gives {2, 2}, while the second episode of "One season" gives just
    // the number 2.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(0).title, QStringLiteral("Loose S01E01"));
    EXPECT_EQ(items.at(0).group, QStringLiteral("Odd"));
    EXPECT_FALSE(items.at(0).episode);
    EXPECT_EQ(items.at(1).episode, (EpisodePosition{2, 2}));
    EXPECT_EQ(items.at(2).episode, (EpisodePosition{std::nullopt, 2}));
    // The hidden test leaves the series list's episodes out of the movie list.
    EXPECT_TRUE(f.run(ContentKind::movie).isEmpty());
}

TEST(UpNextTest, AfterAnEpisodeTheNextOneElseOtherSeries)
{
    ContinueFixture f;
    const SeriesPtr show = f.series("Show", {{1, 1}, {1, 2}, {2, 1}});
    // Index 1 is the last episode of season 1, so the next one comes from season 2. As long as
    // there is a next episode no suggestions are made.
    const UpNext next = upNextAfterEpisode(show, f.episode("Show", 1));
    EXPECT_EQ(next.next, f.episode("Show", 2));
    EXPECT_EQ(next.episode, (EpisodePosition{2, 1}));
    EXPECT_TRUE(next.suggestions.isEmpty());

    // The first three candidates must all be passed over: the show itself, one whose key is in the
    // watched set, and one without episodes.
    QList<SeriesPtr> related{show, f.series("Seen", {{0, 1}}), std::make_shared<Series>()};
    for (int i = 0; i < 10; ++i)
        related.append(f.series(QStringLiteral("Other %1").arg(i), {{1, 1}, {2, 1}, {2, 2}}));
    const ChannelPtr stranger = f.movie("Not an episode of it");
    // The show's last episode and an entry that is not in it at all must lead to the same result.
    for (const ChannelPtr& item : {f.episode("Show", 2), stranger}) {
        const UpNext after = upNextAfterEpisode(show, item, related, {showKey(u"Seen")});
        EXPECT_FALSE(after.next);
        // Ten series qualify and eight are taken, in the order given. Each "Other" has episodes in
        // seasons 1, 2 and 2, hence two seasons and three episodes, and its channel is the first
        // episode.
        ASSERT_EQ(after.suggestions.size(), 8);
        EXPECT_EQ(after.suggestions.first().title, QStringLiteral("Other 0"));
        EXPECT_EQ(after.suggestions.first().channel, f.episode("Other 0", 0));
        EXPECT_TRUE(after.suggestions.first().isSeries);
        EXPECT_EQ(after.suggestions.first().seasonCount, 2);
        EXPECT_EQ(after.suggestions.first().episodeCount, 3);
    }
}

TEST(UpNextTest, AfterAMovieTheNextUnwatchedOfItsCategoryElseSuggestions)
{
    ContinueFixture f;
    QList<ChannelPtr> category;
    for (int i = 0; i < 5; ++i)
        category.append(f.movie(QStringLiteral("Cat %1").arg(i)));
    QList<ChannelPtr> all = category;
    for (int i = 0; i < 10; ++i)
        all.append(f.movie(QStringLiteral("All %1").arg(i), QStringLiteral("Other")));
    // The played ones are Cat 1, Cat 3 and, since the five category movies come first in the list,
    // All 0 at index 5.
    const QSet<QString> watched{contentKey(*category.at(1)), contentKey(*category.at(3)),
                                contentKey(*all.at(5))};

    const UpNext next = upNextAfterMovie(category, category.at(0), all, watched);
    // Cat 1 follows Cat 0 but is watched, so the search goes on to Cat 2.
    EXPECT_EQ(next.next, category.at(2));
    EXPECT_EQ(next.group, QStringLiteral("Cine"));

    const UpNext last = upNextAfterMovie(category, category.at(4), all, watched);
    // Cat 4 ends its category, and the search does not wrap round to the unwatched Cat 0. That one
    // comes back as a suggestion instead, while Cat 4 itself is left out.
    EXPECT_FALSE(last.next);
    QStringList titles;
    for (const UpNextSuggestion& suggestion : last.suggestions)
        titles.append(suggestion.title);
    // "All 0" (all.at(5)) was played.
    EXPECT_EQ(titles, (QStringList{"Cat 0", "Cat 2", "All 1", "All 2", "All 3", "All 4", "All 5", "All 6"}));
    EXPECT_FALSE(last.suggestions.first().isSeries);
}
