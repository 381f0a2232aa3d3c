/*
 * Checks how parseEpisodeTitle splits a name into title, season and episode, and when it gives
 * nothing. One table of UTF-8 names carries the expected parts, another holds names that must
 * yield no result. The last test feeds the parser very long names on which a matcher that retries
 * from every position would take quadratic time.
 */
#include <gtest/gtest.h>

#include "core/models/episode_title.h"

TEST(EpisodeTitle, ParsesSeasonAndEpisodeMarkers)
{
    struct Case {
        const char* name;
        const char* title;
        qint64 season;
        qint64 episode;
    };
    const Case cases[] = {
        {"Dark S01E02", "Dark", 1, 2},
        {"Dark - 1x02", "Dark", 1, 2},
        {"Dark.S01.E02.720p", "Dark", 1, 2},
        {"Dark S1 E2", "Dark", 1, 2},
        {"Dark s01e02", "Dark", 1, 2},
        {"Dark: S02E10", "Dark", 2, 10},
        {"Dark \xE2\x80\x93 S02E10", "Dark", 2, 10},
        {"Dark \xE2\x80\x94 S02E10", "Dark", 2, 10},
        {"Dark | S02E10", "Dark", 2, 10},
        {"Dark 2019 1x05", "Dark 2019", 1, 5},
        {"Dark S001E000123", "Dark", 1, 123},
        {"  Dark   S01_-.E02  ", "Dark", 1, 2},
        {"Dark 10X999", "Dark", 10, 999},
        {"Dark S01E02 (S03E04)", "Dark", 1, 2},
        // The shortest title wins; separators it leaves stay in it.
        {"A.B S01E02", "A.B", 1, 2},
        {"Dark -S01E02-", "Dark", 1, 2},
        {"Dark \xC2\x85S01E02", "Dark", 1, 2}, // U+0085 is no separator, but trimmed
        {"Dark\nS01E02", "Dark", 1, 2},
        {"Dark \xE2\x80\xA8 S01E02", "Dark", 1, 2},
        {"Dark S01E02\xC3\xA9", "Dark", 1, 2}, // a non-ASCII letter is no word character
        {"\xD0\xA2\xD1\x8C\xD0\xBC\xD0\xB0 S01E02", "\xD0\xA2\xD1\x8C\xD0\xBC\xD0\xB0", 1, 2},
    };
    for (const Case& c : cases) {
        const auto parsed = parseEpisodeTitle(QString::fromUtf8(c.name));
        ASSERT_TRUE(parsed) << c.name;
        EXPECT_EQ(*parsed, (EpisodeTitle{QString::fromUtf8(c.title), c.season, c.episode})) << c.name;
    }
    EXPECT_EQ(parseEpisodeTitle(QStringLiteral("Dark S01E02"))->toString(), QStringLiteral("Dark S1 E2"));
}

TEST(EpisodeTitle, RejectsNamesWithoutAWholeMarkerOrTitle)
{
    // The digit limits show against the accepted names above: a season after S may have three
    // digits (S001) but not four (S1234), an episode after E six (000123) but not seven. In the x
    // form the season stops at two (10X999, not 123x4) and the episode at three.
    const char* names[] = {
        "S01E02",
        "  - S01E02",
        "DarkS01E02",
        "Dark_S01_E02",
        "Dark S01E02E03",
        "Dark S01E02x",
        "Dark 123x4",
        "Dark S01E1234567",
        "Dark S1234E01",
        "Dark 1x1234",
        "Dark",
        "",
        "Dark S01",
        "Dark E02",
        "Dark S01 x E02",
        "Dark 1 x 02",
        // The title cannot span a line break, so nothing after one is found.
        "Da\nrk S01E02",
        "Da\rrk S01E02",
        // The first marker decides, even when its title is empty.
        "S01E01 Dark S01E02",
    };
    for (const char* name : names)
        EXPECT_FALSE(parseEpisodeTitle(QString::fromUtf8(name))) << name;
}

TEST(EpisodeTitle, LongNamesStayFast)
{
    // The run of separators ends in a season with no episode, so an attempt begun at any of the
    // 20,000 spaces can fail only at the very end.
    const QString separators = QStringLiteral("Dark") + QString(20000, u' ') + QStringLiteral("S1");
    EXPECT_FALSE(parseEpisodeTitle(separators));
    const QString digits =
        QStringLiteral("x ") + QStringLiteral("1 S").repeated(5000) + QStringLiteral("1E2");
    EXPECT_EQ(parseEpisodeTitle(digits)->episode, 2);
    // Only the last S1 is followed by E2, so the title is all that comes before it: 5 + 15,000
    // characters, less the three of the last "S1 " and one trailing space, gives 15,001.
    const QString markers =
        QStringLiteral("Show ") + QStringLiteral("S1 ").repeated(5000) + QStringLiteral("E2");
    const auto lastMarker = parseEpisodeTitle(markers);
    ASSERT_TRUE(lastMarker);
    EXPECT_EQ(lastMarker->title.size(), 5 + 5000 * 3 - 4);
}
