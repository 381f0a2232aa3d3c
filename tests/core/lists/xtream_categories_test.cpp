/*
 * Checks the category, rating and date tables of XtreamCategories: their JSON form, the lookups by
 * stream id, title and URL, and the decision to regroup an entry. Several tests query the fixed
 * data of sample(), while the JSON and id tests build their own input. Series lookups share a memo
 * that the caller owns and passes to successive calls, so the order of calls counts where a test
 * inspects that memo.
 */
#include <gtest/gtest.h>

#include "core/lists/xtream_categories.h"

namespace {

// Arguments come in the order of the JSON members: three category orders, three mappings, two
// rating tables, two date tables. The quotes and line feed in one category name make the JSON
// round trip depend on escaping, and movie 11 has a rating but no date.
XtreamCategories sample()
{
    return XtreamCategories({"News", "Sport"}, {"Films"}, {"Drama", "News"}, {{"1", "News"}, {"2", "Sport"}},
                            {{"10", "Films"}}, {{"dark", "Drama"}, {"loose:theoffice", "Drama \"quoted\"\n"}},
                            {{"10", 7.8}, {"11", 9.0}}, {{"dark", 8.25}}, {{"10", 1700000000}},
                            {{"loose:theoffice", 1600000000}});
}

// Compares accessor by accessor, so a failure names the table that differs. A new table needs a
// line here, or its round trip goes unchecked.
void expectSame(const XtreamCategories& a, const XtreamCategories& b)
{
    EXPECT_EQ(a.liveOrder(), b.liveOrder());
    EXPECT_EQ(a.movieOrder(), b.movieOrder());
    EXPECT_EQ(a.seriesOrder(), b.seriesOrder());
    EXPECT_EQ(a.liveByStream(), b.liveByStream());
    EXPECT_EQ(a.movieByStream(), b.movieByStream());
    EXPECT_EQ(a.seriesByKey(), b.seriesByKey());
    EXPECT_EQ(a.movieRatings(), b.movieRatings());
    EXPECT_EQ(a.seriesRatings(), b.seriesRatings());
    EXPECT_EQ(a.movieAdded(), b.movieAdded());
    EXPECT_EQ(a.seriesAdded(), b.seriesAdded());
}

ChannelPtr panelEntry(const char* name, const char* url)
{
    ChannelFields c;
    c.name = QString::fromUtf8(name);
    c.url = QString::fromUtf8(url);
    return Channel::create(c);
}

} // namespace

TEST(XtreamCategories, JsonFormRoundTripsWithItsKeysInOrder)
{
    const XtreamCategories categories = sample();
    const QByteArray json = categories.toJson();
    // Starting at -1 accepts a first key at any position. A missing key makes indexOf() return -1,
    // which is never greater than last, so absence fails as well as wrong order.
    qsizetype last = -1;
    for (const char* key : {"\"lo\":", "\"vo\":", "\"so\":", "\"l\":", "\"v\":", "\"s\":", "\"vr\":",
                            "\"sr\":", "\"va\":", "\"sa\":"}) {
        const qsizetype at = json.indexOf(key);
        EXPECT_GT(at, last) << key << " in " << json.constData();
        last = at;
    }
    const std::optional<XtreamCategories> back = XtreamCategories::fromJsonText(json);
    ASSERT_TRUE(back.has_value()) << json.constData();
    expectSame(*back, categories);

    // Text that is not valid JSON gives nullopt, whereas valid JSON of the wrong shape gives empty
    // categories, as the next test shows.
    expectSame(*XtreamCategories::fromJsonText(XtreamCategories().toJson()), XtreamCategories());
    EXPECT_FALSE(XtreamCategories::fromJsonText("{\"lo\":[").has_value());
}

TEST(XtreamCategories, FromJsonKeepsOnlyMembersOfTheRightType)
{
    const auto read = [](const char* json) { return *XtreamCategories::fromJsonText(json); };
    for (const char* notObject : {"[]", "\"x\"", "3", "null"})
        expectSame(read(notObject), XtreamCategories());

    // Wrongly typed members are dropped one by one, not the whole table: "lo" keeps A and B, and
    // "vr" loses only the string "8". Dates lose their fraction, so 1700000000.7 becomes
    // 1700000000, and 1e30 is dropped because no qint64 can hold it.
    const XtreamCategories c = read(R"({"lo":["A",1,null,"B"],"vo":"A","so":{"x":"y"},
        "l":{"1":"A","2":3,"3":null},"v":[],"s":{"k":"S"},
        "vr":{"1":7,"2":"8","3":2.5},"sr":null,
        "va":{"1":1700000000.7,"2":"1","3":-4},"sa":{"x":1e30,"y":5}})");
    EXPECT_EQ(c.liveOrder(), (QStringList{"A", "B"}));
    EXPECT_TRUE(c.movieOrder().isEmpty());
    EXPECT_TRUE(c.seriesOrder().isEmpty());
    EXPECT_EQ(c.liveByStream(), (StreamCategoryMap{{"1", "A"}}));
    EXPECT_TRUE(c.movieByStream().isEmpty());
    EXPECT_EQ(c.seriesByKey(), (QHash<QString, QString>{{"k", "S"}}));
    EXPECT_EQ(c.movieRatings(), (StreamIdMap<double>{{"1", 7.0}, {"3", 2.5}}));
    EXPECT_TRUE(c.seriesRatings().isEmpty());
    EXPECT_EQ(c.movieAdded(), (StreamIdMap<qint64>{{"1", 1700000000}, {"3", -4}}));
    EXPECT_EQ(c.seriesAdded(), (QHash<QString, qint64>{{"y", 5}}));
}

TEST(XtreamCategories, StreamIdsMatchByTheirExactText)
{
    // "7" and "007" are equal as numbers but must stay two keys. Inserting the number -3 replaces
    // the value stored under the text "-3", so six initial ids plus 42 make the size 7.
    StreamIdMap<int> map{{"7", 1}, {"007", 2}, {"-3", 3}, {"1234567890123456789", 4}, {"0", 5}, {"x1", 6}};
    map.insert(qint64(-3), 30);
    map.insert(qint64(42), 42);
    for (const auto& [id, value] : {std::pair{"7", 1},
                                    {"007", 2},
                                    {"-3", 30},
                                    {"1234567890123456789", 4},
                                    {"0", 5},
                                    {"x1", 6},
                                    {"42", 42}})
        EXPECT_EQ(map.value(QString::fromUtf8(id)), value) << id;
    // The last id is one below a stored one. As doubles the two would be equal, so a detour
    // through floating point would show up here.
    for (const char* missing : {"07", "+7", "7.0", "", "00", "1234567890123456788"})
        EXPECT_EQ(map.value(QString::fromUtf8(missing)), std::nullopt) << missing;
    EXPECT_EQ(map.size(), 7);

    // The JSON form keeps every id as written.
    const XtreamCategories c({}, {}, {}, {{"7", "A"}, {"007", "B"}, {"-3", "C"}}, {}, {}, {}, {}, {}, {});
    EXPECT_EQ(XtreamCategories::fromJsonText(c.toJson())->liveByStream(), c.liveByStream());
}

TEST(XtreamCategories, OrderAndEmptiness)
{
    EXPECT_EQ(sample().order(), (QStringList{"News", "Sport", "Films", "Drama", "News"}));
    EXPECT_FALSE(sample().isEmpty());
    // Orders, ratings and dates alone do not count.
    const XtreamCategories noMapping({"A"}, {"B"}, {}, {}, {}, {}, {{"1", 5.0}}, {}, {{"1", 5}}, {});
    EXPECT_TRUE(noMapping.isEmpty());
    EXPECT_TRUE(XtreamCategories().isEmpty());
}

TEST(XtreamCategories, IdOfTakesTheStreamFileUpToItsFirstDot)
{
    struct Case {
        const char* url;
        std::optional<QString> id;
    };
    // The kind segment matches in any case, outer spaces are ignored, and a query or fragment is
    // not part of the id. A trailing slash leaves the file name empty, which gives no id.
    const Case cases[] = {
        {"http://h/movie/u/p/123.mkv", "123"},     {"  http://h/LIVE/u/p/7.ts?token=x  ", "7"},
        {"http://h/series/u/p/1.2.mkv#t", "1"},    {"http://h/live/u/p/55", "55"},
        {"http://h/movie/u/p", std::nullopt},      {"http://h/movie/u/p/123/", std::nullopt},
        {"http://h/other/u/p/1.ts", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XtreamCategories::idOf(QString::fromUtf8(c.url)), c.id) << c.url;
}

TEST(XtreamCategories, RatingsAndDatesOfEntriesAndSeries)
{
    const XtreamCategories c = sample();
    EXPECT_EQ(c.ratingOf(*panelEntry("M", "http://h/movie/u/p/10.mkv")), 7.8);
    EXPECT_EQ(c.addedOf(*panelEntry("M", "http://h/movie/u/p/10.mkv")), 1700000000);
    EXPECT_EQ(c.ratingOf(*panelEntry("M", "http://h/movie/u/p/11.mp4")), 9.0);
    EXPECT_EQ(c.addedOf(*panelEntry("M", "http://h/movie/u/p/11.mp4")), std::nullopt);
    // Only movies: a live or episode entry with the same stream id has none.
    EXPECT_EQ(c.ratingOf(*panelEntry("L", "http://h/live/u/p/10.ts")), std::nullopt);
    EXPECT_EQ(c.ratingOf(*panelEntry("E", "http://h/series/u/p/10.mkv")), std::nullopt);

    EXPECT_EQ(c.ratingOfSeries(u"  DARK "), 8.25);
    EXPECT_EQ(c.addedOfSeries(u"The Office"), 1600000000); // through the loose key
    EXPECT_EQ(c.addedOfSeries(u"Dark"), std::nullopt);
    EXPECT_EQ(XtreamCategories().ratingOfSeries(u"Dark"), std::nullopt);
}

TEST(XtreamCategories, CategoryOfEachKind)
{
    const XtreamCategories c = sample();
    // "Dark S01E02" and " Dark " both reduce to the memo key "Dark", and "Lost 1x05" adds "Lost",
    // hence two keys. The live and movie lookups add none. Since value() also gives nullopt for an
    // absent key, it is the size that proves the miss was remembered.
    XtreamCategories::CategoryMemo memo;
    EXPECT_EQ(c.categoryFor(u"x", ContentKind::live, QString("2"), memo), QStringLiteral("Sport"));
    EXPECT_EQ(c.categoryFor(u"x", ContentKind::live, std::nullopt, memo), std::nullopt);
    EXPECT_EQ(c.categoryFor(u"x", ContentKind::live, QString("10"), memo), std::nullopt);
    EXPECT_EQ(c.categoryFor(u"x", ContentKind::movie, QString("10"), memo), QStringLiteral("Films"));
    EXPECT_EQ(c.categoryFor(u"Dark S01E02", ContentKind::series, std::nullopt, memo),
              QStringLiteral("Drama"));
    EXPECT_EQ(c.categoryFor(u" Dark ", ContentKind::series, std::nullopt, memo), QStringLiteral("Drama"));
    EXPECT_EQ(c.categoryFor(u"Lost 1x05", ContentKind::series, std::nullopt, memo), std::nullopt);
    EXPECT_EQ(memo.size(), 2);
    EXPECT_EQ(memo.value("Lost"), std::nullopt);

    // The memo answers before the maps do.
    XtreamCategories::CategoryMemo primed{{"Dark", QString("Remembered")}};
    // The maps would answer "Drama" here. A memo must therefore not be carried over to another set
    // of categories, or its old answers would win.
    EXPECT_EQ(c.categoryFor(u"Dark S02E01", ContentKind::series, std::nullopt, primed),
              QStringLiteral("Remembered"));
}

TEST(XtreamCategories, RegroupedCategoryOnlyWhenItDiffers)
{
    // A nullopt result means that the entry keeps its group, either because the panel names the
    // same one (Drama) or because it knows no category for the entry (live id 99).
    const XtreamCategories c = sample();
    XtreamCategories::CategoryMemo memo;
    EXPECT_EQ(c.regroupedCategory(std::nullopt, u"Dark S01E02", u"http://h/series/u/p/5.mkv", memo),
              QStringLiteral("Drama"));
    EXPECT_EQ(c.regroupedCategory(QString("Drama"), u"Dark S01E03", u"http://h/series/u/p/6.mkv", memo),
              std::nullopt);
    EXPECT_EQ(c.regroupedCategory(QString("Old"), u"N", u"http://h/live/u/p/1.ts", memo),
              QStringLiteral("News"));
    EXPECT_EQ(c.regroupedCategory(QString("Old"), u"N", u"http://h/live/u/p/99.ts", memo), std::nullopt);
    EXPECT_EQ(c.regroupedCategory(QString("Old"), u"M", u"http://h/movie/u/p/10.avi", memo),
              QStringLiteral("Films"));
    // A URL outside the panel's layout is live, without a stream id.
    EXPECT_EQ(c.regroupedCategory(QString("Old"), u"N", u"http://h/1.ts", memo), std::nullopt);
}
