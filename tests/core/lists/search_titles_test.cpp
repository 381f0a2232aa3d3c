#include <gtest/gtest.h>

#include "core/lists/search_titles.h"

#include <numeric>
#include <random>

namespace {

SearchResult<qsizetype> viaTitles(const SearchTitles& titles, const QList<qsizetype>& positions,
                                  const QString& query)
{
    return titles.search(positions, query, [&](qsizetype k) { return positions[k]; });
}

} // namespace

// Titles are searched as long stretches of one buffer; a match must still lie inside one title,
// whatever the anchor characters, the stretches and the gaps between them.
TEST(SearchTitles, AgreesWithSearchingTitleByTitle)
{
    std::mt19937 random(7);
    auto below = [&](int n) { return int(random() % unsigned(n)); };
    const QString alphabet = QStringLiteral("ab 5Ωé");
    auto text = [&](int maxLength) {
        QString s;
        for (int n = below(maxLength + 1); n > 0; --n)
            s += alphabet[below(int(alphabet.size()))];
        return s;
    };

    for (int round = 0; round < 300; ++round) {
        QStringList shown;
        for (int n = below(40); n > 0; --n)
            shown.append(text(12));
        // Lower-cased once here; upper case in the shown titles must not matter.
        if (!shown.isEmpty()) shown[below(int(shown.size()))] = QStringLiteral("AB 5ΩÉ");
        const SearchTitles titles =
            SearchTitles::lowerCasedOf(shown.size(), [&](qsizetype i) { return shown[i]; });

        QList<qsizetype> positions; // ascending runs with gaps, sometimes out of order
        for (qsizetype i = 0; i < shown.size(); ++i) {
            if (below(3) != 0) positions.append(i);
        }
        if (round % 5 == 0) std::shuffle(positions.begin(), positions.end(), random);

        for (int q = 0; q < 8; ++q) {
            const QString query = text(4).toLower();
            const auto expected =
                searchCapped(positions, query, [&](qsizetype position) { return shown[position]; });
            const auto got = viaTitles(titles, positions, query);
            ASSERT_EQ(got.items, expected.items)
                << "round " << round << " query '" << query.toStdString() << "'";
            ASSERT_EQ(got.capped, expected.capped);
        }
    }
}

TEST(SearchTitles, StopsAtTheCapAndKeepsTitlesApart)
{
    QStringList shown(2000, QStringLiteral("Sport"));
    shown[1500] = QStringLiteral("Sport 5");
    const SearchTitles titles =
        SearchTitles::lowerCasedOf(shown.size(), [&](qsizetype i) { return shown[i]; });
    QList<qsizetype> all(shown.size());
    std::iota(all.begin(), all.end(), 0);
    const auto capped = viaTitles(titles, all, QStringLiteral("sport"));
    EXPECT_TRUE(capped.capped);
    ASSERT_EQ(capped.items.size(), 960);
    EXPECT_EQ(capped.items.last(), 959);
    // "sport" + "sport" run together in the buffer: no match across the seam.
    EXPECT_TRUE(viaTitles(titles, all, QStringLiteral("tsp")).items.isEmpty());
    EXPECT_EQ(viaTitles(titles, all, QStringLiteral("t 5")).items, QList<qsizetype>{1500});
    EXPECT_EQ(titles.at(1500), u"sport 5");
    EXPECT_EQ(viaTitles(titles, all, QString()).items.size(), 960);
}

// A match far from the last one is placed in its title by steps that double: every distance,
// short and long, finds the title it lies in.
TEST(SearchTitles, FarMatchesLandInTheirTitles)
{
    for (const int far : {0, 1, 7, 8, 9, 10, 15, 16, 17, 24, 25, 40, 41, 120, 1023, 1024, 1025, 1999}) {
        QStringList shown(2000, QStringLiteral("ab"));
        shown[far] = QStringLiteral("zq");
        const SearchTitles titles =
            SearchTitles::lowerCasedOf(shown.size(), [&](qsizetype i) { return shown[i]; });
        QList<qsizetype> all(shown.size());
        std::iota(all.begin(), all.end(), 0);
        EXPECT_EQ(viaTitles(titles, all, QStringLiteral("zq")).items, QList<qsizetype>{far}) << far;
        EXPECT_EQ(viaTitles(titles, all, QStringLiteral("bz")).items, QList<qsizetype>{}) << far;
    }
}
