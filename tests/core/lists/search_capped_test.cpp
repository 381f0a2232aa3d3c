#include <gtest/gtest.h>

#include "core/lists/search_capped.h"
#include "core/models/text_rules.h"

namespace {

// Also checks that the search answering positions finds the same.
SearchResult<QString> search(const QStringList& titles, const QString& query)
{
    const auto titleOf = [](const QString& t) { return t; };
    SearchResult<QString> result = searchCapped(QList<QString>(titles), query, titleOf);
    const SearchResult<qsizetype> positions = searchCappedPositions(QList<QString>(titles), query, titleOf);
    QStringList picked;
    for (const qsizetype p : positions.items)
        picked.append(titles.at(p));
    EXPECT_EQ(picked, result.items) << query.toStdString();
    EXPECT_EQ(positions.capped, result.capped);
    return result;
}

} // namespace

TEST(SearchCapped, MatchesLowerCasedTitlesInOrder)
{
    const auto result = search({"BBC News", "Sky Sports", "bbc one", "ÉLITE", "Élite 2"}, "bbc");
    EXPECT_EQ(result.items, (QStringList{"BBC News", "bbc one"}));
    EXPECT_FALSE(result.capped);
    EXPECT_EQ(search({"BBC News", "ÉLITE", "Élite 2"}, "élite").items, (QStringList{"ÉLITE", "Élite 2"}));
    EXPECT_TRUE(search({"a", "b"}, "zz").items.isEmpty());
    EXPECT_TRUE(search({}, "a").items.isEmpty());
}

// Lowering "İ" gives two units: the query grows past the title's own length.
TEST(SearchCapped, FindsTitlesWhoseLoweringIsLonger)
{
    struct Case {
        const char* query;
        QStringList found;
    };
    const QStringList titles{"İstanbul", "Istanbul", "İZMİR HD", "Diziler"};
    const Case cases[] = {
        {"İstanbul", {"İstanbul"}},
        {"istanbul", {"Istanbul"}},
        {"İzmir", {}}, // the title's second "İ" lowers to "i̇", not "i"
        {"İZMİR", {"İZMİR HD"}},
        {"i", {"İstanbul", "Istanbul", "İZMİR HD", "Diziler"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(search(titles, lowerCased(QString::fromUtf8(c.query))).items, c.found) << c.query;
}

TEST(SearchCapped, MovesTheExactNumberToTheFront)
{
    struct Case {
        QStringList titles;
        QString query;
        QStringList expected;
    };
    const Case cases[] = {
        // 'Canal 15' ends in 5 after another digit: no exact number.
        {{"Canal 15", "Canal 50", "Canal 5"}, "5", {"Canal 5", "Canal 15", "Canal 50"}},
        {{"Sport 50", "Sport 5 HD", "Sport 5"}, "sport 5", {"Sport 5", "Sport 50", "Sport 5 HD"}},
        // The title may be the number alone; only the first exact one moves.
        {{"Canal 17", "7", "Canal 7"}, "7", {"7", "Canal 17", "Canal 7"}},
        // Already first, or no exact number: order kept.
        {{"Canal 5", "Canal 15"}, "5", {"Canal 5", "Canal 15"}},
        {{"Canal 15", "Canal 50"}, "5", {"Canal 15", "Canal 50"}},
        // Queries without trailing digits keep the order.
        {{"Sport 50", "Sport 5"}, "sport", {"Sport 50", "Sport 5"}},
        {{"Sport 5 HD", "Sport 5"}, "5 ", {"Sport 5 HD"}},
        // The whole run of trailing digits counts.
        {{"Canal 1", "Canal 21", "Canal 121"}, "21", {"Canal 21", "Canal 121"}},
        {{"Sport 121", "Sport 21"}, "t 21", {"Sport 21"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(search(c.titles, c.query).items, c.expected) << c.query.toStdString();
}

TEST(SearchCapped, StopsAtTheCap)
{
    auto titles = [](int count) {
        QStringList list;
        for (int i = 0; i < count; ++i)
            list.append(QStringLiteral("Sport %1").arg(i));
        return list;
    };
    const auto thousand = search(titles(1000), "sport");
    ASSERT_EQ(thousand.items.size(), 960);
    EXPECT_TRUE(thousand.capped);
    EXPECT_EQ(thousand.items.first(), "Sport 0");
    EXPECT_EQ(thousand.items.last(), "Sport 959");

    const auto exact = search(titles(960), "sport");
    EXPECT_EQ(exact.items.size(), 960);
    EXPECT_FALSE(exact.capped);
    EXPECT_TRUE(search(titles(961), "sport").capped);

    // Number first orders the 960 kept: an exact match among them moves to the front, one
    // beyond them is not found.
    auto repeated = [](int count, const QString& title) { return QStringList(count, title); };
    const auto kept =
        search(repeated(500, "News 15") + QStringList{"News 5"} + repeated(500, "News 25"), "5");
    EXPECT_TRUE(kept.capped);
    EXPECT_EQ(kept.items.size(), 960);
    EXPECT_EQ(kept.items.first(), "News 5");
    EXPECT_EQ(kept.items.last(), "News 25");
    const auto beyond = search(repeated(1000, "News 15") + QStringList{"News 5"}, "5");
    EXPECT_TRUE(beyond.capped);
    EXPECT_EQ(beyond.items, repeated(960, "News 15"));
}
