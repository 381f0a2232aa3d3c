/*
 * Checks the library and download texts against literal sentences, with table() supplying the text
 * table of a language. Counts must pick the right plural form, and inserted values must arrive
 * unchanged, without grouping or added signs. Two further tests cover a title that differs from
 * its action in some languages, and a message that contains a host name set by the build.
 */
#include <gtest/gtest.h>

#include "app/l10n/app_localizations_lookup.h"
#include "tests/app/l10n/text_tables.h"

TEST(LibraryDownloadTextsTest, MovieCountForms)
{
    struct Row {
        const char* language;
        int count;
        const char* text;
    };
    // The rows sit where languages part ways. Arabic writes 0 and 2 as words without a digit,
    // French puts 0 in the singular, and 21 is singular in Russian but not in Polish.
    const Row rows[] = {
        {"ar", 0, "لا توجد أفلام"}, {"ar", 2, "فيلمان"},    {"ar", 3, "3 أفلام"},    {"ar", 11, "11 فيلمًا"},
        {"ar", 100, "100 فيلم"},    {"fr", 0, "0 film"},    {"pl", 21, "21 filmów"}, {"pl", 22, "22 filmy"},
        {"pl", 25, "25 filmów"},    {"ru", 21, "21 фильм"}, {"ru", 22, "22 фильма"}, {"ru", 25, "25 фильмов"},
        {"en", 0, "0 movies"},      {"en", 1, "1 movie"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(table(row.language).libraryMovieCount(row.count), QString::fromUtf8(row.text))
            << row.language << " " << row.count;

    const AppLocalizations& en = table("en");
    EXPECT_EQ(en.libraryItemCount(0), "0 items");
    EXPECT_EQ(en.libraryItemCount(1), "1 item");
    // This count is inserted as plain digits: 1234 gets no thousands separator.
    EXPECT_EQ(en.libraryItemCount(1234), "1234 items");
    EXPECT_EQ(en.libraryEpisodeCount(0), "0 episodes");
    EXPECT_EQ(en.librarySeasonCount(1), "1 season");
    EXPECT_EQ(en.libraryRemainingMinutes(1), "1 min left");
}

TEST(LibraryDownloadTextsTest, ValuesGoInAsGiven)
{
    const AppLocalizations& en = table("en");
    // The percent sign belongs to the translated text, since Turkish puts it before the number.
    // Callers pass the bare number.
    EXPECT_EQ(table("tr").downloadStatusProgress(99), "İndiriliyor: %99");
    EXPECT_EQ(table("tr").downloadStatusConverting(7), "Dönüştürülüyor: %7");
    EXPECT_EQ(table("tr").downloadsBytes("1 MB", "2 MB"), "1 MB / 2 MB");
    EXPECT_EQ(en.downloadsBytes("1 MB", "2 MB"), "1 MB of 2 MB");
    // 0 is also the number passed when a failed download has no HTTP status.
    EXPECT_EQ(en.downloadFailureHttp(0), "The server rejected the download (error 0).");
    // An empty detail does not remove the separator, so the result starts with a space and a dot.
    EXPECT_EQ(en.libraryDetailAndNext(""), " · next");
    EXPECT_EQ(en.libraryHistoryLineWithProgress("Movie", "Today", "Stopped at 1:02"),
              "Movie · Today · Stopped at 1:02");
    EXPECT_EQ(table("tr").librarySeason(2), "2. Sezon");
    EXPECT_EQ(table("tr").libraryEpisode(10), "10. Bölüm");
    // The line break after the first sentence and the curly apostrophe are part of the text and
    // must match exactly.
    EXPECT_EQ(en.libraryHistoryEmpty(), "You haven’t watched anything from this playlist yet.\nWhatever you "
                                        "open will show up here, most recent "
                                        "first.");
    EXPECT_TRUE(en.habitsDescription().startsWith(u"Shows \"For you\" in live channels"));
    EXPECT_EQ(table("fr").habitsCleared(),
              "C'est fait : ce qui avait été mémorisé pour cette liste a été effacé.");
}

TEST(LibraryDownloadTextsTest, ClearHistoryTitleHasItsOwnTextInThreeLanguages)
{
    for (const char* language : {"ar", "de", "en", "fr", "nl", "pl", "ru", "tr"})
        EXPECT_EQ(table(language).libraryClearHistoryTitle(), table(language).libraryClearHistory())
            << language;
    // These three languages word the title differently from the action, as the Spanish pair below
    // shows with its article. Using one text for both places would lose that.
    for (const char* language : {"es", "it", "pt"})
        EXPECT_NE(table(language).libraryClearHistoryTitle(), table(language).libraryClearHistory())
            << language;
    EXPECT_EQ(table("es").libraryClearHistoryTitle(), "Borrar el historial");
    EXPECT_EQ(table("es").libraryClearHistory(), "Borrar historial");
}

TEST(LibraryDownloadTextsTest, ConverterOfferNamesTheConfiguredHost)
{
    // The expected sentence is put together from the build's own setting, so the test holds for
    // whichever host the build names.
    const QString host = QStringLiteral(VEXILO_SERVICE_HOST);
    EXPECT_EQ(table("en").downloadEngineAsk("31.2 MB"),
              "Converting needs a component (FFmpeg, 31.2 MB) downloaded from " + host +
                  ". Its signature is verified before it is used, and it is only installed on this computer. "
                  "Download it now?");
    for (const char* language : {"ar", "de", "es", "fr", "it", "nl", "pl", "pt", "ru", "tr"}) {
        const QString text = table(language).downloadEngineAsk("31.2 MB");
        EXPECT_TRUE(text.contains("31.2 MB")) << language;
        // Every string contains the empty string, so with no host set that check would prove
        // nothing. The component's name is looked for instead.
        EXPECT_TRUE(text.contains(host.isEmpty() ? QStringLiteral("FFmpeg") : host)) << language;
    }
}
