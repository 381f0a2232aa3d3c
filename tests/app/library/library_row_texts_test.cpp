// What the library's rows and cards say: the time left, the watched badge and the bar, continue
// card details, history lines and the season a series page opens on.
#include <QTimeZone>
#include <gtest/gtest.h>

#include "app/l10n/date_formats.h"
#include "app/library/library_row_texts.h"
#include "app/l10n/app_localizations_lookup.h"

using namespace std::chrono;

namespace {

const AppLocalizations& rowTextsEnglish()
{
    return lookupAppLocalizations(AppLocale::fromTag(u"en"));
}

// Completion is a separate flag here, not worked out from the numbers, so a position at the very
// end can still count as unfinished.
WatchProgress rowTextsProgress(seconds position, seconds duration, bool completed = false)
{
    WatchProgress p;
    p.position = position;
    p.duration = duration;
    p.completed = completed;
    return p;
}

// The kind of entry follows from its address: the tests rely on "live/", "movie/" and "series/"
// paths being told apart as channel, movie and episode.
ChannelPtr rowTextsEntry(const QString& name, const QString& path)
{
    ChannelFields fields;
    fields.name = name;
    fields.url = QStringLiteral("http://panel.test/") + path;
    return Channel::create(fields);
}

} // namespace

TEST(LibraryRowTexts, RemainingTimeRoundsUpToWholeMinutes)
{
    // The time left is rounded up to minutes and never falls below one. 95 - 20 = 75 min gives "1
    // h 15 min", and 95 - 35 = 60 min drops the minutes part. With 1 s played of 60 min, 59 min 59
    // s rounds up to a full hour.
    const struct {
        seconds position;
        seconds duration;
        const char* text;
    } cases[] = {
        {20min, 95min, "1 h 15 min left"},
        {35min, 95min, "1 h left"},
        {seconds(95 * 60 - 30), 95min, "1 min left"}, // 30 s left
        {95min, 95min, "1 min left"},                  // nothing left
        {96min, 95min, "1 min left"},                  // past the end
        {1min, 60min, "59 min left"},
        {0min, 60min, "1 h left"},
        {0min, 61min, "1 h 1 min left"},
        {seconds(1), 60min, "1 h left"}, // 59 min 59 s rounds up
    };
    for (const auto& c : cases) {
        // The rows have no names, so the expected text marks the failing one.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(remainingLabel(rowTextsProgress(c.position, c.duration), rowTextsEnglish()), c.text);
    }
}

TEST(LibraryRowTexts, BadgeAndBarStartAtFifteenSecondsAndACompletedItemHasOnlyTheCheck)
{
    // 14 s and 15 s stand on either side of the threshold, where badge, position, tooltip and bar
    // all appear together. A completed item has neither bar nor position, although its position
    // equals its duration.
    const struct {
        std::optional<WatchProgress> progress;
        WatchBadge::Kind kind;
        bool bar;
        const char* position;
        const char* tooltip;
    } cases[] = {
        {std::nullopt, WatchBadge::Kind::none, false, "", ""},
        {rowTextsProgress(14s, 600s), WatchBadge::Kind::none, false, "", ""},
        {rowTextsProgress(15s, 600s), WatchBadge::Kind::inProgress, true, "0:15", "0:15 of 10:00 watched"},
        {rowTextsProgress(600s, 600s, true), WatchBadge::Kind::watched, false, "", "Watched"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tooltip);
        const WatchBadge badge = watchBadgeOf(c.progress, rowTextsEnglish());
        EXPECT_EQ(badge.kind, c.kind);
        EXPECT_EQ(badge.position, c.position);
        EXPECT_EQ(badge.tooltip, c.tooltip);
        EXPECT_EQ(progressBarOf(c.progress).has_value(), c.bar);
    }
    EXPECT_EQ(watchBadgeKindName(WatchBadge::Kind::watched), "watched");
    // The name has a hyphen and differs from the enumerator, so it cannot be derived from the
    // code's spelling.
    EXPECT_EQ(watchBadgeKindName(WatchBadge::Kind::inProgress), "in-progress");
    // The bar is a fraction from 0 to 1: 150 of 600 s is 0.25.
    EXPECT_DOUBLE_EQ(*progressBarOf(rowTextsProgress(150s, 600s)), 0.25);
}

TEST(LibraryRowTexts, HistoryLinesShowProgressOnlyForMoviesAndEpisodesInThisWindow)
{
    const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
    const QDateTime time = now.addSecs(-3600);
    const ChannelPtr live = rowTextsEntry("News", "live/u/p/1.ts");
    const ChannelPtr movie = rowTextsEntry("Film", "movie/u/p/2.mkv");
    const ChannelPtr episode = rowTextsEntry("Show S01E01", "series/u/p/3.mkv");
    // Built with the same formatter and the same two times that the lines get, so the check does
    // not hang on how a date is written.
    const QString when = formatWhen(time, now);
    // The channel shows no progress although it is given 600 s. 125 s reads as 2:05, and 14 s is
    // under the 15-second threshold and adds nothing. The last row repeats the 125 s with the
    // detached flag set, which drops the progress part.
    const struct {
        ChannelPtr entry;
        std::optional<WatchProgress> progress;
        bool detached;
        QString line;
    } cases[] = {
        {live, rowTextsProgress(600s, 0s), false, "Channel · " + when},
        {movie, rowTextsProgress(125s, 600s), false, "Movie · " + when + " · Stopped at 2:05"},
        {episode, rowTextsProgress(600s, 600s, true), false, "Episode · " + when + " · Watched"},
        {movie, rowTextsProgress(14s, 600s), false, "Movie · " + when},
        {movie, rowTextsProgress(125s, 600s), true, "Movie · " + when},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        EXPECT_EQ(historyLine(*c.entry, time, now, c.progress, c.detached, rowTextsEnglish()), c.line);
    }
}

TEST(LibraryRowTexts, ContinueCardDetails)
{
    const ChannelPtr episode = rowTextsEntry("Show S01E03", "series/u/p/3.mkv");
    ContinueItem next;
    next.entry = episode;
    next.title = "Show";
    // No season is known, so the card names the episode alone.
    next.episode = EpisodePosition{std::nullopt, 3};
    next.isNextEpisode = true;
    EXPECT_EQ(continueDetailLine(next, false, rowTextsEnglish()), "Episode 3 · next");
    // Being open in another window replaces the whole line, even for a next episode.
    EXPECT_EQ(continueDetailLine(next, true, rowTextsEnglish()), "In another window");

    ContinueItem bare = next;
    bare.episode.reset();
    // Without an episode number only the word "next" remains.
    EXPECT_EQ(continueDetailLine(bare, false, rowTextsEnglish()), "next");

    ContinueItem movie;
    movie.entry = rowTextsEntry("Film", "movie/u/p/2.mkv");
    movie.group = "Drama";
    movie.progress = rowTextsProgress(20min, 95min);
    // The card shows the group; the 75 minutes left are not part of this line.
    EXPECT_EQ(continueDetailLine(movie, false, rowTextsEnglish()), "Drama");
}

// The selection is passed as a plain pointer and may be null or belong to something outside the
// series; both cases fall back to season 1 here.
TEST(LibraryRowTexts, ASeriesOpensOnTheSeasonOfTheSelectedEpisodeElseTheFirst)
{
    Series series;
    series.title = "Show";
    const ChannelPtr s1 = rowTextsEntry("Show S01E01", "series/u/p/1.mkv");
    const ChannelPtr s2 = rowTextsEntry("Show S02E01", "series/u/p/2.mkv");
    series.episodes = {Episode{s1, 1, 1}, Episode{s2, 2, 1}};
    const ChannelPtr elsewhere = rowTextsEntry("Other", "movie/u/p/9.mkv");
    EXPECT_EQ(openingSeason(series, s2.get()), 2);
    EXPECT_EQ(openingSeason(series, nullptr), 1);
    EXPECT_EQ(openingSeason(series, elsewhere.get()), 1);

    Series plain;
    plain.title = "Plain";
    plain.episodes = {Episode{rowTextsEntry("Plain 1", "series/u/p/5.mkv"), std::nullopt, std::nullopt}};
    // Episodes without season numbers give no season at all instead of a made-up 1, so callers
    // have to handle the empty result.
    EXPECT_EQ(openingSeason(plain, nullptr), std::nullopt);
}
