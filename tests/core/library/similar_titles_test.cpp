/*
 * Fixes the rules for suggesting titles similar to a reference: how names are folded and split,
 * how a year is found in a title, how two profiles are scored and how candidates are ranked.
 * SimilarityProfile::of folds and splits the raw fields, similarityScore compares two such
 * profiles, and recommendSimilar orders a list by that score. The expected ranks therefore rest on
 * the weights fixed in the scoring test, so a changed weight can break both.
 */
#include <gtest/gtest.h>

#include "core/library/similar_titles.h"

#include <algorithm>

namespace {

struct SimilarTestTitle {
    QString title;
    SimilarityProfile profile;
};

SimilarityProfile similarTestProfile(QStringList genres = {}, std::optional<int> year = std::nullopt,
                                     std::optional<QString> group = std::nullopt,
                                     std::optional<QString> cast = std::nullopt,
                                     std::optional<QString> director = std::nullopt)
{
    // The order of arguments differs from this helper's own. Cast and director have the same type,
    // so swapping them would still compile and only shift the scores.
    return SimilarityProfile::of(cast, {group}, director, genres, year);
}

QStringList similarTestRank(const QList<SimilarTestTitle>& candidates, const SimilarityProfile& reference,
                            const QString& self = QString())
{
    // The title is handed over as a view into the candidate, so the list must outlive the call.
    // The last function marks the reference itself; with the default empty self it matches no
    // candidate, since their titles are not empty.
    const QList<SimilarTestTitle> ranked = recommendSimilar(
        candidates, [](const SimilarTestTitle& t) { return QStringView(t.title); },
        [](const SimilarTestTitle& t) { return t.profile; }, reference,
        [&self](const SimilarTestTitle& t) { return t.title == self; });
    QStringList titles;
    for (const SimilarTestTitle& t : ranked) titles.append(t.title);
    return titles;
}

} // namespace

TEST(SimilarTitlesTest, FoldingKeepsLettersDigitsCyrillicAndArabic)
{
    // Accents go, and each run of blanks or punctuation becomes one space, with none left at the
    // ends. Text with no letters or digits folds to nothing.
    const struct {
        QString text;
        QString folded;
    } cases[] = {
        {"Ciencia-Ficción", "ciencia ficcion"},
        {"  ACCIÓN   y  Aventura ", "accion y aventura"},
        {"Ñandú Çà", "nandu ca"},
        {"Драма!", "драма"},
        {"دراما  عائلية", "دراما عائلية"},
        {"Ångström", "ngstrom"}, // letters outside the table are dropped
        {"--- ...", ""},
        {"Sci·Fi/2024", "sci fi 2024"},
    };
    for (const auto& c : cases) EXPECT_EQ(foldSimilarityName(c.text), c.folded) << c.text.toStdString();
    // Names are folded before they are compared, so "drama" is dropped as a repeat of "Drama". The
    // rest keep the order in which they first appear, and the empty part after the last slash is
    // left out.
    EXPECT_EQ(splitSimilarityNames(QStringLiteral("Drama; Comedia , drama|Acción / ")),
              (QStringList{"drama", "comedia", "accion"}));
    EXPECT_TRUE(splitSimilarityNames(std::nullopt).isEmpty());
    EXPECT_TRUE(splitSimilarityNames(QStringLiteral(" ,;/ ")).isEmpty());
}

TEST(SimilarTitlesTest, YearInBracketsAnywhereOrAloneAtTheEnd)
{
    // The brackets need not match, and blanks inside them are allowed. 1895 and 2100 lie outside
    // the accepted years. In "Heat (12345) 1999" the brackets hold five digits, so the search goes
    // on to the end of the title.
    const struct {
        QString title;
        std::optional<int> year;
    } cases[] = {
        {"Heat (1995)", 1995},
        {"Heat [ 1995 )", 1995},
        {"Heat (1995) Remastered 2020", 1995}, // brackets win over the end
        {"Heat - 1995", 1995},
        {"Heat – 2001 ", 2001},
        {"Heat|2010", 2010},
        {"Heat 1995", 1995},
        {"2012", 2012},
        {"Heat1995", std::nullopt}, // glued to a word
        {"Heat (1895)", std::nullopt},
        {"Heat (2100)", std::nullopt},
        {"Heat 19955", std::nullopt},
        {"Heat (12345) 1999", 1999},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(yearFromTitle(c.title), c.year) << c.title.toStdString();
}

TEST(SimilarTitlesTest, ScoresAddSharedNamesNearYearsAndGroups)
{
    const SimilarityProfile reference =
        similarTestProfile({"Drama, Crimen, Acción, Suspense"}, 2000, "Cine", "Ana, Luis, Eva, Juan", "Pedro, Marta");
    // Each shared genre gives 3 and each shared cast name 2, both for at most three names. A
    // shared director gives 4 once, and a shared group 2. Years up to 2 apart give 2, 3 apart
    // still gives 1, and 6 apart gives 0. "everything" is thus 9 + 4 + 6 + 2 + 2 = 23.
    const struct {
        const char* what;
        SimilarityProfile other;
        int score;
    } cases[] = {
        {"nothing shared", similarTestProfile({"Comedia"}), 0},
        {"group only", similarTestProfile({}, std::nullopt, "CINE"), 2},
        {"group and year within 2", similarTestProfile({}, 2002, "cine"), 4},
        {"year 3 apart", similarTestProfile({}, 2003), 1},
        {"year 6 apart", similarTestProfile({}, 1994), 0},
        {"four genres count three", similarTestProfile({"drama", "crimen", "accion", "suspense"}), 9},
        {"two directors count once", similarTestProfile({}, std::nullopt, std::nullopt, std::nullopt, "marta/pedro"), 4},
        {"cast up to three", similarTestProfile({}, std::nullopt, std::nullopt, "Eva;Juan;Luis;Ana"), 6},
        {"everything", similarTestProfile({"Drama/Crimen/Acción"}, 2001, "Cine", "Ana|Luis|Eva", "Pedro"), 23},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(similarityScore(reference, c.other), c.score) << c.what;
        EXPECT_EQ(similarityScore(c.other, reference), c.score) << c.what << " (symmetric)";
    }
    // A year missing on either side gives no points.
    EXPECT_EQ(similarityScore(similarTestProfile({}, std::nullopt), similarTestProfile({}, 2000)), 0);
    EXPECT_TRUE(similarTestProfile().isEmpty());
    EXPECT_TRUE(similarTestProfile({"!!"}, std::nullopt, "--").isEmpty());
}

TEST(SimilarTitlesTest, LongNameListsKeepTheirFirstNamesEachOnce)
{
    QStringList names;
    for (int i = 0; i < 1000; ++i) names.append(QStringLiteral("Actor %1").arg(i));
    // The list is cut in its given order and sorted afterwards. Sorting first would put "actor
    // 200" in 115th place, since "actor 10" and "actor 100" come before "actor 2", and it would
    // wrongly be kept. The closing "ACTOR 0" folds to a name already there.
    const SimilarityProfile crowded =
        similarTestProfile({}, std::nullopt, std::nullopt, names.join(u", ") + QStringLiteral(", ACTOR 0"));
    EXPECT_EQ(crowded.cast.size(), similarNamesKept);
    EXPECT_TRUE(std::is_sorted(crowded.cast.begin(), crowded.cast.end()));
    EXPECT_TRUE(crowded.cast.contains(QStringLiteral("actor 199")));
    EXPECT_FALSE(crowded.cast.contains(QStringLiteral("actor 200")));
    // The second case shares four names, but only three count, so it gives 6. The names in the
    // last case lie past the cut and give nothing.
    const struct {
        const char* cast;
        int score;
    } cases[] = {
        {"Actor 199, Actor 0", 4},
        {"actor 5; Actor 150 / Actor 7 | Actor 9", 6},
        {"Actor 200, Actor 999", 0},
    };
    for (const auto& c : cases) {
        const SimilarityProfile other =
            similarTestProfile({}, std::nullopt, std::nullopt, QString::fromUtf8(c.cast));
        EXPECT_EQ(similarityScore(crowded, other), c.score) << c.cast;
        EXPECT_EQ(similarityScore(other, crowded), c.score) << c.cast;
    }
}

TEST(SimilarTitlesTest, RankingNeedsThreeAndOrdersByScoreTitleAndPlace)
{
    const SimilarityProfile reference = similarTestProfile({"Drama"}, 2000, "Cine");
    const SimilarityProfile groupYear = similarTestProfile({}, 2001, "Cine");  // 4
    const SimilarityProfile genre = similarTestProfile({"drama"});             // 3
    const SimilarityProfile groupOnly = similarTestProfile({}, std::nullopt, "Cine"); // 2: left out
    const SimilarityProfile all = similarTestProfile({"Drama"}, 2000, "Cine"); // 7

    // An empty reference ranks nothing.
    EXPECT_TRUE(similarTestRank({{"a", all}, {"b", all}, {"c", all}}, SimilarityProfile()).isEmpty());
    // Two that qualify are too few; a third makes the row.
    EXPECT_TRUE(similarTestRank({{"a", genre}, {"b", groupYear}, {"c", groupOnly}}, reference).isEmpty());
    // The scores are 7 for d, 4 for b and 3 for a, while c with 2 stays below the least score that
    // qualifies.
    EXPECT_EQ(similarTestRank({{"a", genre}, {"b", groupYear}, {"c", groupOnly}, {"d", all}}, reference),
              (QStringList{"d", "b", "a"}));
    // Equal scores: folded titles in code-unit order, equal folded titles in list order; the
    // reference itself never appears.
    const QList<SimilarTestTitle> ties{{"Zeta", genre}, {"alfa", genre}, {"ALFA!", genre}, {"Beta", genre},
                                       {"Self", all}};
    // "alfa" and "ALFA!" fold to the same text, so their place in the list decides. "Self" would
    // lead with 7 points if it were not left out.
    EXPECT_EQ(similarTestRank(ties, reference, "Self"), (QStringList{"alfa", "ALFA!", "Beta", "Zeta"}));
    // At most twenty.
    QList<SimilarTestTitle> many;
    // The numbers are padded to two digits so that text order is also number order; otherwise
    // "t10" would come before "t2".
    for (int i = 0; i < 30; ++i) many.append({QStringLiteral("t%1").arg(i, 2, 10, QLatin1Char('0')), genre});
    const QStringList top = similarTestRank(many, reference);
    ASSERT_EQ(top.size(), 20);
    EXPECT_EQ(top.front(), "t00");
    EXPECT_EQ(top.back(), "t19");
}
