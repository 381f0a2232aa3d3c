#include <gtest/gtest.h>

#include "app/l10n/app_localizations_lookup.h"
#include "tests/app/l10n/text_tables.h"

TEST(LibraryDownloadTextsTest, TellingRowsOfEveryLanguage)
{
    struct Row {
        const char* language;
        const char* movie;
        const char* remaining;
        const char* title;
        const char* progress;
        const char* httpFailure;
    };
    const Row rows[] = {
        {"ar", "فيلم", "المتبقي 2 س 5 د", "التنزيلات", "جارٍ التنزيل 42%", "رفض الخادم التنزيل (الخطأ 404)."},
        {"de", "Film", "Noch 2 h 5 Min.", "Downloads", "Wird heruntergeladen: 42 %",
         "Der Server hat den Download abgelehnt (Fehler 404)."},
        {"en", "Movie", "2 h 5 min left", "Downloads", "Downloading 42%",
         "The server rejected the download (error 404)."},
        {"es", "Película", "Quedan 2 h 5 min", "Descargas", "Descargando 42 %",
         "El servidor rechazó la descarga (error 404)."},
        {"fr", "Film", "Il reste 2\u00A0h 5\u00A0min", "Téléchargements", "Téléchargement : 42 %",
         "Le serveur a refusé le téléchargement (erreur 404)."},
        {"it", "Film", "Mancano 2 h 5 min", "Download", "Download in corso: 42%",
         "Il server ha rifiutato il download (errore 404)."},
        {"nl", "Film", "Nog 2 u 5 min", "Downloads", "Downloaden: 42%",
         "De server weigerde de download (fout 404)."},
        {"pl", "Film", "Zostało 2 h 5 min", "Pobrane", "Pobieranie: 42%",
         "Serwer odrzucił pobieranie (błąd 404)."},
        {"pt", "Filme", "Faltam 2 h 5 min", "Downloads", "Baixando 42%",
         "O servidor recusou o download (erro 404)."},
        {"ru", "Фильм", "Осталось 2 ч 5 мин", "Загрузки", "Загрузка: 42%",
         "Сервер отклонил загрузку (ошибка 404)."},
        {"tr", "Film", "2 sa 5 dk kaldı", "İndirilenler", "İndiriliyor: %42",
         "Sunucu indirmeyi reddetti (hata 404)."},
    };
    for (const Row& row : rows) {
        const AppLocalizations& l10n = table(row.language);
        EXPECT_EQ(l10n.libraryKindMovie(), QString::fromUtf8(row.movie)) << row.language;
        EXPECT_EQ(l10n.libraryRemainingHoursMinutes(2, 5), QString::fromUtf8(row.remaining)) << row.language;
        EXPECT_EQ(l10n.downloadsTitle(), QString::fromUtf8(row.title)) << row.language;
        EXPECT_EQ(l10n.downloadsButtonTooltip(), QString::fromUtf8(row.title)) << row.language;
        EXPECT_EQ(l10n.downloadStatusProgress(42), QString::fromUtf8(row.progress)) << row.language;
        EXPECT_EQ(l10n.downloadFailureHttp(404), QString::fromUtf8(row.httpFailure)) << row.language;
    }
}

TEST(LibraryDownloadTextsTest, MovieCountForms)
{
    struct Row {
        const char* language;
        int count;
        const char* text;
    };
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
    EXPECT_EQ(en.libraryItemCount(1234), "1234 items");
    EXPECT_EQ(en.libraryEpisodeCount(0), "0 episodes");
    EXPECT_EQ(en.librarySeasonCount(1), "1 season");
    EXPECT_EQ(en.libraryRemainingMinutes(1), "1 min left");
}

TEST(LibraryDownloadTextsTest, ValuesGoInAsGiven)
{
    const AppLocalizations& en = table("en");
    EXPECT_EQ(table("tr").downloadStatusProgress(99), "İndiriliyor: %99");
    EXPECT_EQ(table("tr").downloadStatusConverting(7), "Dönüştürülüyor: %7");
    EXPECT_EQ(table("tr").downloadsBytes("1 MB", "2 MB"), "1 MB / 2 MB");
    EXPECT_EQ(en.downloadsBytes("1 MB", "2 MB"), "1 MB of 2 MB");
    EXPECT_EQ(en.downloadFailureHttp(0), "The server rejected the download (error 0).");
    EXPECT_EQ(en.libraryDetailAndNext(""), " · next");
    EXPECT_EQ(en.libraryHistoryLineWithProgress("Movie", "Today", "Stopped at 1:02"),
              "Movie · Today · Stopped at 1:02");
    EXPECT_EQ(table("tr").librarySeason(2), "2. Sezon");
    EXPECT_EQ(table("tr").libraryEpisode(10), "10. Bölüm");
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
    for (const char* language : {"es", "it", "pt"})
        EXPECT_NE(table(language).libraryClearHistoryTitle(), table(language).libraryClearHistory())
            << language;
    EXPECT_EQ(table("es").libraryClearHistoryTitle(), "Borrar el historial");
    EXPECT_EQ(table("es").libraryClearHistory(), "Borrar historial");
}

TEST(LibraryDownloadTextsTest, ConverterOfferNamesTheConfiguredHost)
{
    const QString host = QStringLiteral(VEXILO_SERVICE_HOST);
    EXPECT_EQ(table("en").downloadEngineAsk("31.2 MB"),
              "Converting needs a component (FFmpeg, 31.2 MB) downloaded from " + host +
                  ". Its signature is verified before it is used, and it is only installed on this computer. "
                  "Download it now?");
    for (const char* language : {"ar", "de", "es", "fr", "it", "nl", "pl", "pt", "ru", "tr"}) {
        const QString text = table(language).downloadEngineAsk("31.2 MB");
        EXPECT_TRUE(text.contains("31.2 MB")) << language;
        EXPECT_TRUE(text.contains(host.isEmpty() ? QStringLiteral("FFmpeg") : host)) << language;
    }
}
