/*
 * Checks that entries move to the group the panel's categories give them and that entries with
 * nothing to change stay the same objects. One small panel() and a few sample entries serve the
 * tests, which hold the whole-playlist function, the lazy sequence and the refiner to the same
 * rules. Entries are compared as pointers where it matters whether one was kept or rebuilt, and by
 * name and group where only the content counts.
 */
#include <gtest/gtest.h>

#include "core/lists/recategorize.h"
#include "core/lists/xtream_category_refiner.h"

namespace {

ChannelPtr recategorizeEntry(const char* name, const char* url,
                             std::optional<QString> group = std::nullopt)
{
    ChannelFields c;
    c.name = QString::fromUtf8(name);
    c.url = QString::fromUtf8(url);
    c.group = std::move(group);
    // Gives a regrouped entry something besides name and url to carry over.
    c.headers.insert(QStringLiteral("Referer"), QStringLiteral("r"));
    return Channel::create(c);
}

XtreamCategories panel()
{
    // Live stream 1 is News, movie 10 is Films, and the series "dark" is Drama. Streams and movies
    // are found by the number in their url, series by their title, so the numbers 5, 6 and 9 in
    // series urls appear in no map.
    return XtreamCategories({"News"}, {"Films"}, {"Drama"}, {{"1", "News"}}, {{"10", "Films"}},
                            {{"dark", "Drama"}}, {}, {}, {}, {});
}

QList<ChannelPtr> sampleEntries()
{
    // In order: a wrong group, a stream the panel does not know, a missing group, and two entries
    // already in the right one.
    return {recategorizeEntry("Uno", "http://h/live/u/p/1.ts", QString("Old")),
            recategorizeEntry("Dos", "http://h/live/u/p/2.ts", QString("Old")),
            recategorizeEntry("Dark S01E02", "http://h/series/u/p/5.mkv"),
            recategorizeEntry("Dark S01E03", "http://h/series/u/p/6.mkv", QString("Drama")),
            recategorizeEntry("Peli", "http://h/movie/u/p/10.mkv", QString("Films"))};
}

} // namespace

TEST(Recategorize, RegroupsChangedEntriesAndKeepsTheOthers)
{
    const QList<ChannelPtr> entries = sampleEntries();
    const auto playlist = std::make_shared<const Playlist>(
        entries, 4, QStringList{"http://g"}, QMap<QString, QString>{{"x", "y"}}, QStringList{"Old"});
    const PlaylistPtr result = recategorized(playlist, panel());
    ASSERT_NE(result, playlist);
    const QList<ChannelPtr>& out = result->channels();
    ASSERT_EQ(out.size(), entries.size());
    EXPECT_EQ(out[0]->group(), QStringLiteral("News"));
    EXPECT_EQ(out[0]->name(), QStringLiteral("Uno"));
    EXPECT_EQ(out[0]->headers().value("Referer"), QStringLiteral("r"));
    // Pointer equality: the entry was not rebuilt, and it keeps its group "Old".
    EXPECT_EQ(out[1], entries[1]); // no panel category
    EXPECT_EQ(out[2]->group(), QStringLiteral("Drama"));
    EXPECT_EQ(out[3], entries[3]); // already in its panel category
    EXPECT_EQ(out[4], entries[4]);
    EXPECT_EQ(result->omitted(), 4);
    EXPECT_EQ(result->epgUrls(), QStringList{"http://g"});
    EXPECT_EQ(result->attributes().value("x"), QStringLiteral("y"));
    // Live, movie and series names in turn. The panel's order replaces the playlist's own, even
    // though one entry is still in "Old".
    EXPECT_EQ(result->categoryOrder(), (QStringList{"News", "Films", "Drama"}));
    EXPECT_EQ(result->catalog().seriesCategories.size(), 1);
}

TEST(Recategorize, NothingToChangeKeepsTheEntryList)
{
    const QList<ChannelPtr> entries = {
        recategorizeEntry("Dos", "http://h/live/u/p/2.ts", QString("Old")),
        recategorizeEntry("Peli", "http://h/movie/u/p/10.mkv", QString("Films"))};
    const auto playlist = std::make_shared<const Playlist>(entries);
    const PlaylistPtr result = recategorized(playlist, panel());
    // A new playlist all the same, because its category order changes; the entry list is shared,
    // not copied.
    ASSERT_NE(result, playlist);
    EXPECT_TRUE(result->channels().isSharedWith(entries));
    EXPECT_EQ(result->categoryOrder(), (QStringList{"News", "Films", "Drama"}));

    // Empty categories: the very same playlist.
    EXPECT_EQ(recategorized(playlist, XtreamCategories({"A"}, {}, {}, {}, {}, {}, {}, {}, {}, {})), playlist);
}

TEST(Recategorize, LazySequenceMatchesTheWholeRegrouping)
{
    const QList<ChannelPtr> entries = sampleEntries();
    const PlaylistPtr whole = recategorized(std::make_shared<const Playlist>(entries), panel());
    RecategorizedChannels lazy = recategorizedChannels(entries, panel());
    EXPECT_EQ(lazy.size(), entries.size());
    qsizetype i = 0;
    for (const ChannelPtr& c : lazy) {
        EXPECT_EQ(c->name(), whole->channels()[i]->name());
        EXPECT_EQ(c->group(), whole->channels()[i]->group());
        // Equal content is not enough: the lazy sequence must keep and rebuild exactly the entries
        // the whole regrouping does.
        EXPECT_EQ(c == entries[i], whole->channels()[i] == entries[i]) << i;
        ++i;
    }
    // Catches a sequence that ends before its size() says.
    EXPECT_EQ(i, entries.size());

    i = 0;
    for (const ChannelPtr& c : recategorizedChannels(entries, XtreamCategories()))
        EXPECT_EQ(c, entries[i++]);
}

TEST(Recategorize, RefinerAnswersOnlyForADifferentCategory)
{
    XtreamCategoryRefiner refiner(panel());
    EXPECT_EQ(refiner.refine(QString("Old"), "Uno", "http://h/live/u/p/1.ts"), QStringLiteral("News"));
    // No answer means "leave the group as it is", both for a group that is already right and for a
    // stream the panel does not know.
    EXPECT_EQ(refiner.refine(QString("News"), "Uno", "http://h/live/u/p/1.ts"), std::nullopt);
    // The episode mark "1x01" is dropped to reach the key "dark".
    EXPECT_EQ(refiner.refine(std::nullopt, "Dark 1x01", "http://h/series/u/p/9.mkv"),
              QStringLiteral("Drama"));
    EXPECT_EQ(refiner.refine(std::nullopt, "Other", "http://h/live/u/p/3.ts"), std::nullopt);
    EXPECT_EQ(refiner.order(), (QStringList{"News", "Films", "Drama"}));
}
