/*
 * Checks the shared word table that ties words to genres, from single lookups through weighted
 * scores to the genre of a whole guide category. Exact words and stems score differently, and
 * genreOfText gives one genre or none for a text. The counts are literals, so adding or removing
 * vocabulary means updating them.
 */
#include <gtest/gtest.h>

#include "core/organize/genre_lexicon.h"
#include "core/organize/text_normalize.h"

TEST(GenreLexicon, HoldsTheWholeVocabulary)
{
    const GenreLexicon& lexicon = GenreLexicon::shared();
    EXPECT_EQ(lexicon.exactWordCount(), 170);
    EXPECT_EQ(lexicon.stemCount(), 151);
    EXPECT_EQ(lexicon.stemKeyCount(), 125);
    // A lookup answers with one bit per genre, at the position of its index; lifestyle, index 10,
    // would be 1 << 10 = 1024.
    const quint16 news = quint16(1u << indexOf(ChannelGenre::news));
    EXPECT_EQ(lexicon.exactGenres(foldText(u"أخبار")), news);
    EXPECT_EQ(lexicon.exactGenres(u"اخبار"), news);
    EXPECT_EQ(lexicon.exactGenres(u"قران"), quint16(1u << indexOf(ChannelGenre::religious)));
    // The lookup does not fold its argument: this spelling finds nothing, while the folded one
    // above does. Callers have to fold first.
    EXPECT_EQ(lexicon.exactGenres(u"قرآن"), 0);
    EXPECT_EQ(lexicon.exactGenres(u"+18"), quint16(1u << indexOf(ChannelGenre::adult)));
    EXPECT_EQ(&GenreLexicon::shared(), &lexicon);
}

TEST(GenreLexicon, ScoresAWordOncePerGenre)
{
    const GenreLexicon& lexicon = GenreLexicon::shared();
    // Starts from zeroed totals for each word, so no score carries over into the next expectation.
    const auto scored = [&](QStringView word, int weight) {
        GenreScores totals{};
        lexicon.score(word, weight, totals);
        return totals;
    };
    const auto at = [](const GenreScores& totals, ChannelGenre genre) {
        return totals[size_t(indexOf(genre))];
    };

    // Exact 2w + 1, stem 2w; two news stems ("noticia", "notici") give one contribution.
    EXPECT_EQ(at(scored(u"showtime", 2), ChannelGenre::movies), 5);
    EXPECT_EQ(at(scored(u"showtime", 2), ChannelGenre::entertainment), 4);
    // Weight 3 gives 2 * 3 = 6; counting both stems would give 12.
    EXPECT_EQ(at(scored(u"noticias", 3), ChannelGenre::news), 6);
    EXPECT_EQ(at(scored(u"series", 1), ChannelGenre::series), 3);
    // "اخبار" is listed twice but scores once; with the article the word and its rest both score.
    EXPECT_EQ(at(scored(u"اخبار", 1), ChannelGenre::news), 3);
    // Whole word and rest each score 2 * 1 + 1 = 3.
    EXPECT_EQ(at(scored(u"الاخبار", 1), ChannelGenre::news), 6);
    // Three characters at least for a stem; the article is only cut from longer words.
    EXPECT_EQ(scored(u"sp", 1), GenreScores{});
    EXPECT_EQ(at(scored(u"الكرة", 1), ChannelGenre::sports), 2); // only its rest has a stem
    EXPECT_EQ(at(scored(u"الدين", 1), ChannelGenre::religious), 0);
}

TEST(GenreLexicon, GenreOfGuideCategories)
{
    // "Sports News" names two genres and gives sports; "Adultos" gives none, although the lexicon
    // does hold adult words.
    const struct {
        const char* text;
        std::optional<ChannelGenre> genre;
    } cases[] = {
        {"Deportes", ChannelGenre::sports},
        {"Noticias internacionales", ChannelGenre::news},
        {"Cine de acción", ChannelGenre::movies},
        {"Kids & Family", ChannelGenre::kids},
        {"Talk show", ChannelGenre::entertainment},
        {"Showtime", ChannelGenre::movies},
        {"Sports News", ChannelGenre::sports},
        {"الأخبار", ChannelGenre::news},
        {"ДЕТСКИЕ мультфильмы", ChannelGenre::kids},
        {"Fußball 𝔸", ChannelGenre::sports},
        {"Adultos", std::nullopt},
        {"Straße", std::nullopt},
        {"", std::nullopt},
        {"😀", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(genreOfText(QString::fromUtf8(c.text)), c.genre) << c.text;
}
