/*
 * Checks how category lists and stream objects in mixed and faulty forms become the lookups of
 * XtreamCategories. The category lists go to the builder's constructor, since streams are matched
 * against them; feed() then runs stream objects through a JsonArrayScanner into one of the add
 * methods, and build() gives the result that is examined. Ids may come as numbers or text, and
 * values that cannot be read are left out without stopping the rest.
 */
#include <gtest/gtest.h>

#include "core/lists/xtream_categories_builder.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

using AddFn = void (XtreamCategoriesBuilder::*)(const JsonObjectView&);

QJsonValue list(const char* json)
{
    return QJsonDocument::fromJson(json).array();
}

// The member pointer lets one helper serve live streams, movies and series. The callback runs
// inside add(), so the builder holds everything once this returns. The failure check guards the
// test's own JSON, as a broken object would otherwise just be missing.
void feed(XtreamCategoriesBuilder& builder, AddFn add, const char* json)
{
    JsonArrayScanner scanner([&](const JsonObjectView& object) { (builder.*add)(object); });
    scanner.add(QByteArrayView(json));
    ASSERT_EQ(scanner.failedCount(), 0) << json;
}

// Id 1 appears as a number and as text and is one category, whose later name "Sport" wins. Blank,
// null and non-text entries are dropped, " 6 " is trimmed, and 7.0 is the same id as "7".
const char* const liveCategories = R"([{"category_id":1,"category_name":" News "},
    {"category_id":"1","category_name":"Sport"},{"category_id":2,"category_name":"News"},
    {"category_id":3,"category_name":"  "},{"category_id":null,"category_name":"Nada"},
    {"category_id":4,"category_name":5},"odd",{"category_id":" 6 ","category_name":"Kids"},
    {"category_id":7.0,"category_name":"Docs"}])";

} // namespace

TEST(XtreamCategoriesBuilder, ReadsCategoryListsLeniently)
{
    // A missing list and a string in place of a list both count as no categories.
    XtreamCategoriesBuilder builder(list(liveCategories), QJsonValue(), QJsonValue(QStringLiteral("error")));
    feed(builder, &XtreamCategoriesBuilder::addLiveStream,
         R"([{"stream_id":10,"category_id":1},{"stream_id":11,"category_id":"2"},
             {"stream_id":12,"category_id":3},{"stream_id":13,"category_id":6},
             {"stream_id":14,"category_id":"7"},{"stream_id":15,"category_id":99},
             {"stream_id":16}])");
    const XtreamCategories categories = builder.build();
    // Each name appears once, where it was first seen. "News" keeps the first place it got from id
    // 1, although that id now means "Sport", and id 2 does not add it again.
    EXPECT_EQ(categories.liveOrder(), (QStringList{"News", "Sport", "Kids", "Docs"}));
    EXPECT_TRUE(categories.movieOrder().isEmpty());
    EXPECT_TRUE(categories.seriesOrder().isEmpty());
    // Streams 12, 15 and 16 are absent: a category with a blank name, an unknown category and none
    // at all.
    const StreamCategoryMap expected{{"10", "Sport"}, {"11", "News"}, {"13", "Kids"}, {"14", "Docs"}};
    EXPECT_EQ(categories.liveByStream(), expected);
}

TEST(XtreamCategoriesBuilder, ReadsStreamIdsAsText)
{
    XtreamCategoriesBuilder builder(QJsonValue(), list(R"([{"category_id":1,"category_name":"Films"}])"),
                                    QJsonValue());
    feed(builder, &XtreamCategoriesBuilder::addVodStream,
         R"([{"stream_id":42.0,"category_id":1},{"stream_id":4.5,"category_id":1},
             {"category_id":1},{"stream_id":" 7 ","category_id":1},{"stream_id":"  ","category_id":1},
             {"stream_id":true,"category_id":1},{"stream_id":-3,"category_id":1},
             {"stream_id":1e20,"category_id":1},{"stream_id":99,"category_id":"x"}])");
    const XtreamCategories categories = builder.build();
    // Five of nine objects remain. Those with a missing, blank or boolean stream id are dropped,
    // and so is 99, whose category "x" is unknown.
    EXPECT_EQ(categories.movieByStream().size(), 5);
    // Whole numbers lose their fraction, so 42.0 is found as "42", and 1e20 is written out in full
    // digits.
    for (const char* id : {"42", "4.5", "7", "-3", "100000000000000000000"})
        EXPECT_EQ(categories.movieByStream().value(QString::fromUtf8(id)), QStringLiteral("Films")) << id;
}

TEST(XtreamCategoriesBuilder, ReadsRatingsAndAddedTimes)
{
    struct Case {
        const char* object;
        // Empty when no rating is expected. A rating that is not above zero gives way to
        // rating_5based doubled: 4.5 becomes 9.0. Results stop at 10, so "9" out of five, doubled
        // to 18, gives 10.
        std::optional<double> rating;
        // A fraction is cut off, and text may be hexadecimal: " 0x10 " is 16. Zero, trailing
        // letters and numbers beyond 64 bits give no time.
        std::optional<qint64> added;
    };
    const Case cases[] = {
        {R"({"stream_id":1,"rating":"7.8"})", 7.8, {}},
        {R"({"stream_id":1,"rating":0,"rating_5based":4.5})", 9.0, {}},
        {R"({"stream_id":1,"rating":12})", 10.0, {}},
        {R"({"stream_id":1,"rating":"n/a"})", {}, {}},
        {R"({"stream_id":1,"rating":null,"rating_5based":" 3 "})", 6.0, {}},
        {R"({"stream_id":1,"rating":"-2","rating_5based":"9"})", 10.0, {}},
        {R"({"stream_id":1,"added":"1700000000"})", {}, 1700000000},
        {R"({"stream_id":1,"added":1700000000.9})", {}, 1700000000},
        {R"({"stream_id":1,"added":" 0x10 "})", {}, 16},
        {R"({"stream_id":1,"added":"0"})", {}, {}},
        {R"({"stream_id":1,"added":"abc"})", {}, {}},
        {R"({"stream_id":1,"added":"12abc"})", {}, {}},
        {R"({"stream_id":1,"added":"99999999999999999999"})", {}, {}},
        {R"({"stream_id":1,"added":[1]})", {}, {}},
    };
    for (const Case& c : cases) {
        XtreamCategoriesBuilder builder{QJsonValue(), QJsonValue(), QJsonValue()};
        // The scanner looks for elements of an array, hence the brackets. The temporary string
        // lives until the call ends, so the pointer from c_str() stays valid throughout.
        feed(builder, &XtreamCategoriesBuilder::addVodStream, ("[" + std::string(c.object) + "]").c_str());
        const XtreamCategories categories = builder.build();
        EXPECT_EQ(categories.movieRatings().value(u"1"), c.rating) << c.object;
        EXPECT_EQ(categories.movieAdded().value(u"1"), c.added) << c.object;
        // There are no category lists here: ratings and times are kept without a category.
        EXPECT_TRUE(categories.movieByStream().isEmpty());
    }
}

TEST(XtreamCategoriesBuilder, MoviesKeepTheLastObjectSeriesTheFirst)
{
    XtreamCategoriesBuilder builder(
        QJsonValue(),
        list(R"([{"category_id":1,"category_name":"A"},{"category_id":2,"category_name":"B"}])"),
        list(R"([{"category_id":5,"category_name":"Drama"},{"category_id":6,"category_name":"Crime"}])"));
    feed(builder, &XtreamCategoriesBuilder::addVodStream,
         R"([{"stream_id":9,"category_id":1,"rating":5},{"stream_id":9,"category_id":2,"rating":6}])");
    // Both spellings of the first title come down to "the office!" once case and double spaces are
    // evened out, so the second object is ignored with its category, rating and time.
    feed(
        builder, &XtreamCategoriesBuilder::addSeries,
        R"([{"name":"The Office!","category_id":5,"rating":"8","last_modified":"1600000000","added":"1500000000"},
             {"name":"the  office!","category_id":6,"rating":"9","last_modified":"1700000000"},
             {"name":"Dark","category_id":"6","last_modified":"0","added":"1500000000"},
             {"name":"Lost","category_id":77},{"name":"  ","category_id":5},{"name":12,"category_id":5}])");
    const XtreamCategories categories = builder.build();
    EXPECT_EQ(categories.movieByStream().value(u"9"), QStringLiteral("B"));
    EXPECT_EQ(categories.movieRatings().value(u"9"), 6.0);

    // A title with spaces or punctuation is also stored under a loose key without them; "dark" has
    // just one key. "Lost" is left out because category 77 is in no list.
    const QHash<QString, QString> seriesByKey{
        {"the office!", "Drama"}, {"loose:theoffice", "Drama"}, {"dark", "Crime"}};
    EXPECT_EQ(categories.seriesByKey(), seriesByKey);
    EXPECT_EQ(categories.seriesRatings().value("loose:theoffice"), 8.0);
    // last_modified goes before added. For "dark" it is "0", which counts as no time, so added is
    // used.
    EXPECT_EQ(categories.seriesAdded().value("the office!"), 1600000000);
    EXPECT_EQ(categories.seriesAdded().value("dark"), 1500000000);
    EXPECT_FALSE(categories.seriesByKey().contains("lost"));
    EXPECT_EQ(categories.seriesOrder(), (QStringList{"Drama", "Crime"}));
}

TEST(XtreamCategoriesBuilder, NoLiveCategoriesMapNoLiveStream)
{
    // The live list is present but empty, so category 1 of the stream matches nothing.
    XtreamCategoriesBuilder builder(list("[]"), QJsonValue(), QJsonValue());
    feed(builder, &XtreamCategoriesBuilder::addLiveStream, R"([{"stream_id":1,"category_id":1}])");
    EXPECT_TRUE(builder.build().liveByStream().isEmpty());
    EXPECT_TRUE(builder.build().isEmpty());
}
