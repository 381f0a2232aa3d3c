/*
 * Checks how a flat list of entries becomes a catalog of live channels, movies and series, each
 * with its categories. Most tests build their entries from short specs through one helper, pass
 * them to Catalog::fromChannels with a preferred category order, and compare the result with the
 * same entries by index. Those indexes are positions in the spec list, so inserting or moving a
 * spec shifts the expectations after it. The last test calls the ordering function directly on
 * bare names.
 */
#include <gtest/gtest.h>

#include "core/models/catalog.h"

namespace {

struct Spec {
    const char* name;
    const char* kind; // "live", "movie" or "series"
    const char* group = nullptr;
    const char* logo = nullptr;
};

QList<ChannelPtr> entries(std::initializer_list<Spec> specs)
{
    QList<ChannelPtr> list;
    int id = 0;
    for (const Spec& s : specs) {
        ChannelFields c;
        c.name = QString::fromUtf8(s.name);
        c.url = QStringLiteral("http://h/%1/u/p/%2.ts").arg(QLatin1StringView(s.kind)).arg(++id);
        // A null group leaves the field unset, which is what puts an entry in the category without
        // a name.
        if (s.group) c.group = QString::fromUtf8(s.group);
        if (s.logo) c.logo = QString::fromUtf8(s.logo);
        list.append(Channel::create(c));
    }
    return list;
}

template <typename T> QStringList names(const QList<Category<T>>& categories)
{
    QStringList out;
    for (const auto& c : categories)
        out.append(c.name.value_or(QStringLiteral("<none>")));
    return out;
}

} // namespace

TEST(Catalog, SplitsByKindAndGroupsInPreferredOrder)
{
    // "n1" has no group and stands before "b1", so the nameless category coming last can't be mere
    // file order. The two "C" entries are apart, yet must land in one category.
    const auto channels = entries({{"c1", "live", "C"},
                                   {"m1", "movie", "A"},
                                   {"a1", "live", "A"},
                                   {"n1", "live"},
                                   {"b1", "live", "B"},
                                   {"c2", "live", "C"},
                                   {"m2", "movie", "Z"}});
    const Catalog asBuilt = Catalog::fromChannels(channels, {});
    EXPECT_EQ(names(asBuilt.liveCategories), (QStringList{"C", "A", "B", "<none>"}));
    EXPECT_EQ(asBuilt.live,
              (QList<ChannelPtr>{channels[0], channels[2], channels[3], channels[4], channels[5]}));
    EXPECT_EQ(asBuilt.liveCategories[0].items, (QList<ChannelPtr>{channels[0], channels[5]}));
    EXPECT_EQ(asBuilt.liveCategories[3].items, (QList<ChannelPtr>{channels[3]}));
    EXPECT_EQ(names(asBuilt.movieCategories), (QStringList{"A", "Z"}));
    EXPECT_TRUE(asBuilt.series.isEmpty());
    EXPECT_TRUE(asBuilt.seriesCategories.isEmpty());

    const Catalog ordered = Catalog::fromChannels(channels, {"B", "A"});
    EXPECT_EQ(names(ordered.liveCategories), (QStringList{"B", "A", "C", "<none>"}));
    EXPECT_EQ(names(ordered.movieCategories), (QStringList{"A", "Z"}));
    // A name listed twice keeps its later place.
    EXPECT_EQ(names(Catalog::fromChannels(channels, {"A", "C", "B", "A"}).liveCategories),
              (QStringList{"C", "B", "A", "<none>"}));
}

TEST(Catalog, GathersEpisodesIntoSeries)
{
    // "dark  s01e01" differs in case and spacing but joins "Dark", whose title keeps the first
    // entry's spelling. The logo comes from the third entry, the first to have one, not from the
    // later "late.png".
    const auto channels = entries({{"Dark S01E02", "series", "Drama", nullptr},
                                   {"Other 1x01", "series"},
                                   {"dark  s01e01", "series", "Crime", "http://h/dark.png"},
                                   {"Dark", "series", "Drama", "http://h/late.png"},
                                   {"Dark S02E01", "series"},
                                   {"Dark S1E2", "series"},
                                   {"Lone", "series", "Crime"}});
    const Catalog catalog = Catalog::fromChannels(channels, {});
    // Stops the test on a wrong count, since the lines below index up to series[2].
    ASSERT_EQ(catalog.series.size(), 3);
    const Series& dark = *catalog.series[0];
    EXPECT_EQ(dark.title, QStringLiteral("Dark"));
    EXPECT_EQ(dark.groups, (QStringList{"Drama", "Crime"}));
    EXPECT_EQ(dark.logo, QStringLiteral("http://h/dark.png"));
    // The unnumbered entry counts as season 0, episode 0; equal numbers keep file order.
    QList<ChannelPtr> order;
    for (const Episode& e : dark.episodes)
        order.append(e.channel);
    EXPECT_EQ(order, (QList<ChannelPtr>{channels[3], channels[2], channels[0], channels[5], channels[4]}));
    EXPECT_FALSE(dark.episodes[0].season);
    EXPECT_FALSE(dark.episodes[0].episode);
    EXPECT_EQ(dark.seasons(), (QList<qint64>{1, 2}));
    EXPECT_EQ(dark.episodesOf(std::nullopt).size(), 1);
    // Channels 2, 0 and 5: S01E01, then S01E02 and S1E2, which are both kept although their
    // numbers are equal.
    EXPECT_EQ(dark.episodesOf(1).size(), 3);
    EXPECT_TRUE(dark.episodesOf(5).isEmpty());

    EXPECT_EQ(catalog.series[1]->title, QStringLiteral("Other"));
    EXPECT_FALSE(catalog.series[1]->logo);
    EXPECT_EQ(catalog.series[2]->title, QStringLiteral("Lone"));

    EXPECT_EQ(names(catalog.seriesCategories), (QStringList{"Drama", "Crime", "<none>"}));
    EXPECT_EQ(catalog.seriesCategories[0].items, (QList<SeriesPtr>{catalog.series[0]}));
    // "Dark" is listed under both of its groups. Its two episodes without a group don't add it to
    // the nameless category, which holds just "Other".
    EXPECT_EQ(catalog.seriesCategories[1].items, (QList<SeriesPtr>{catalog.series[0], catalog.series[2]}));
    EXPECT_EQ(catalog.seriesCategories[2].items, (QList<SeriesPtr>{catalog.series[1]}));
    EXPECT_EQ(names(Catalog::fromChannels(channels, {"Crime"}).seriesCategories),
              (QStringList{"Crime", "Drama", "<none>"}));
}

TEST(Catalog, SeasonsSkipEpisodesWithoutOne)
{
    // Seasons arrive as 2, none, 1, 2, so the expected {1, 2} needs both sorting and removal of
    // duplicates.
    const auto channels = entries({{"Show S02E01", "series"},
                                   {"Show", "series"},
                                   {"Show S01E01", "series"},
                                   {"Show S02E02", "series"}});
    const Catalog catalog = Catalog::fromChannels(channels, {});
    ASSERT_EQ(catalog.series.size(), 1);
    EXPECT_EQ(catalog.series[0]->seasons(), (QList<qint64>{1, 2}));
    const auto unnumbered = catalog.series[0]->episodesOf(std::nullopt);
    ASSERT_EQ(unnumbered.size(), 1);
    EXPECT_EQ(unnumbered[0].channel, channels[1]);
}

TEST(Catalog, PreferredOrderRanksListedThenUnlistedThenUncategorized)
{
    const QList<std::optional<QString>> names{QStringLiteral("X"), QStringLiteral("B"), std::nullopt,
                                              QStringLiteral("Y"), QStringLiteral("A")};
    // The result holds positions in the input, not ranks: "A" is at 4 and "B" at 1, "Q" matches
    // nothing, then come the unlisted "X" at 0 and "Y" at 3, and the nameless one at 2.
    EXPECT_EQ(preferredCategoryOrder(names, {"A", "Q", "B"}), (QList<qsizetype>{4, 1, 0, 3, 2}));
    // With an empty list nothing moves, not even the nameless entry at 2.
    EXPECT_EQ(preferredCategoryOrder(names, {}), (QList<qsizetype>{0, 1, 2, 3, 4}));
}
