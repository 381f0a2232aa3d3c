#include <gtest/gtest.h>

#include "app/l10n/app_localizations_lookup.h"
#include "tests/app/l10n/text_tables.h"

TEST(HomeTextsTest, TellingRowsOfEveryLanguage)
{
    struct Row {
        const char* language;
        const char* liveBadge;
        const char* dayLabel;
        const char* dateTime;
        const char* sortNameAsc;
        const char* searchRefine;
        const char* oneChannel;
        const char* sevenChannels;
    };
    const Row rows[] = {
        {"ar", "مباشر", "الاثنين، 3 مارس", "3 مارس 20:15", "الاسم (أ-ي)", "أكثر من 960: اكتب أحرفًا أكثر",
         "قناة واحدة", "7 قنوات"},
        {"de", "LIVE", "Montag, 3. März", "3. März, 20:15", "Name (A–Z)",
         "Über 960: mehr Buchstaben eingeben", "1 Sender", "7 Sender"},
        {"en", "LIVE", "Monday, March 3", "March 3, 20:15", "Name (A-Z)", "Over 960: type more letters",
         "1 channel", "7 channels"},
        {"es", "EN DIRECTO", "lunes, 3 mar", "3 mar 20:15", "Nombre (A-Z)", "Más de 960: escribe más letras",
         "1 canal", "7 canales"},
        {"fr", "EN DIRECT", "lundi 3 mars", "3 mars à 20:15", "Nom (A-Z)",
         "Plus de 960 : tapez plus de lettres", "1 chaîne", "7 chaînes"},
        {"it", "IN DIRETTA", "lunedì 3 mar", "3 mar 20:15", "Nome (A-Z)", "Oltre 960: scrivi più lettere",
         "1 canale", "7 canali"},
        {"nl", "LIVE", "maandag 3 mrt", "3 mrt 20:15", "Naam (A-Z)", "Meer dan 960: typ meer letters",
         "1 zender", "7 zenders"},
        {"pl", "NA ŻYWO", "poniedziałek, 3 mar", "3 mar 20:15", "Nazwa (A-Z)",
         "Ponad 960: wpisz więcej liter", "1 kanał", "7 kanałów"},
        {"pt", "AO VIVO", "segunda-feira, 3 de mar", "3 de mar às 20:15", "Nome (A-Z)",
         "Mais de 960: digite mais letras", "1 canal", "7 canais"},
        {"ru", "В ЭФИРЕ", "понедельник, 3 мар.", "3 мар. в 20:15", "Название (А-Я)",
         "Более 960: введите больше букв", "1 канал", "7 каналов"},
        {"tr", "CANLI", "3 Mart Pazartesi", "3 Mart 20:15", "Ad (A-Z)", "960 üzeri: daha fazla harf yazın",
         "1 kanal", "7 kanal"},
    };
    // The weekday and the date arrive formatted; the table only places and joins them.
    const QStringList weekdays = {"الاثنين",       "Montag",      "Monday",   "lunes",
                                  "lundi",         "lunedì",      "maandag",  "poniedziałek",
                                  "segunda-feira", "понедельник", "Pazartesi"};
    const QStringList dates = {"3 مارس", "3. März", "March 3",  "3 mar",  "3 mars", "3 mar",
                               "3 mrt",  "3 mar",   "3 de mar", "3 мар.", "3 Mart"};
    int index = 0;
    for (const Row& row : rows) {
        const AppLocalizations& l10n = table(row.language);
        const QString weekday = weekdays[index];
        const QString date = dates[index];
        ++index;
        EXPECT_EQ(l10n.galleryLiveBadge(), utf8(row.liveBadge)) << row.language;
        EXPECT_EQ(l10n.commonDayLabel(weekday, date), utf8(row.dayLabel)) << row.language;
        EXPECT_EQ(l10n.commonWhenDateTime(date, "20:15"), utf8(row.dateTime)) << row.language;
        EXPECT_EQ(l10n.gallerySortNameAsc(), utf8(row.sortNameAsc)) << row.language;
        EXPECT_EQ(l10n.gallerySearchRefine(960), utf8(row.searchRefine)) << row.language;
        EXPECT_EQ(l10n.homeChannelCount(1), utf8(row.oneChannel)) << row.language;
        EXPECT_EQ(l10n.homeChannelCount(7), utf8(row.sevenChannels)) << row.language;
    }
    EXPECT_EQ(table("de").gallerySortNameDesc(), utf8("Name (Z–A)"));
}

TEST(HomeTextsTest, ChannelCountTakesEachLanguagesForm)
{
    struct Case {
        const char* language;
        qint64 count;
        const char* text;
    };
    const Case cases[] = {
        {"en", 0, "0 channels"},  {"ar", 0, "لا توجد قنوات"}, {"ar", 2, "قناتان"},    {"ar", 11, "11 قناة"},
        {"ar", 100, "100 قناة"},  {"fr", 0, "0 chaîne"},      {"pt", 0, "0 canal"},   {"pl", 22, "22 kanały"},
        {"pl", 25, "25 kanałów"}, {"pl", 12, "12 kanałów"},   {"ru", 21, "21 канал"}, {"ru", 22, "22 канала"},
        {"ru", 25, "25 каналов"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table(c.language).homeChannelCount(c.count), utf8(c.text)) << c.language << ' ' << c.count;
}

TEST(HomeTextsTest, OnlyTheDecimalValuesAreGrouped)
{
    struct Case {
        const char* language;
        const char* count;
        const char* limited;
    };
    const Case cases[] = {
        {"en", "12000 channels", "Your list has 12,000 channels; this device can show 5,000."},
        {"de", "12000 Sender", "Deine Liste hat 12.000 Sender; dieses Gerät kann 5.000 anzeigen."},
        {"fr", "12000 chaînes",
         "Votre liste compte 12\u202F000 chaînes\u00A0; cet appareil peut en afficher 5\u202F000."},
        {"ar", "12000 قناة", "عدد القنوات في قائمتك: 12,000؛ يمكن لهذا الجهاز عرض 5,000 منها."},
    };
    for (const Case& c : cases) {
        const AppLocalizations& l10n = table(c.language);
        EXPECT_EQ(l10n.homeChannelCount(12000), utf8(c.count)) << c.language;
        EXPECT_EQ(l10n.homeListLimited(12000, 5000), utf8(c.limited)) << c.language;
    }
    EXPECT_EQ(table("de").homeLoadCount(300000, "12.5"), "300.000 Sender · 12.5 MB");
    EXPECT_EQ(table("en").homeChannelNumber(105), "Channel 105");
}

TEST(HomeTextsTest, LongTextsKeepTheirLinesAndFrenchSpacing)
{
    const AppLocalizations& en = table("en");
    EXPECT_EQ(
        en.homeCompleteListBody("My TV"),
        utf8(
            "The link for “My TV” returns a basic playlist, without categories, logos or a TV guide. To show "
            "them, Vexilon can request the full playlist by adding type=m3u_plus to the link.\n\nIt’s the "
            "same "
            "server and the same credentials; only the playlist format changes."));
    for (const AppLocale& locale : supportedAppLocales()) {
        const AppLocalizations& l10n = lookupAppLocalizations(locale);
        EXPECT_EQ(l10n.homeCompleteListBody("X").count(u"\n\n"), 1) << l10n.localeName().toStdString();
        EXPECT_EQ(l10n.homePanelGuideBody("X").count(u"\n\n"), 1) << l10n.localeName().toStdString();
        EXPECT_TRUE(l10n.homeCompleteListBody("X").contains("type=m3u_plus"))
            << l10n.localeName().toStdString();
    }
    // An empty playlist name still gives the whole text, the quotation marks side by side.
    EXPECT_TRUE(en.homePanelGuideBody({}).startsWith(utf8("The playlist “” doesn’t include a TV guide.")));

    const AppLocalizations& fr = table("fr");
    EXPECT_TRUE(
        fr.homeCompleteListBody("Ma liste").startsWith(utf8("Le lien de «\u00A0Ma liste\u00A0» renvoie")));
    EXPECT_EQ(fr.homeEstimatedScheduleNote(),
              utf8("Horaire tiré du nom de la chaîne\u00A0; l’heure de fin est estimée."));
}

TEST(HomeTextsTest, DateShapesAndRuntimes)
{
    EXPECT_EQ(table("en").commonWhenToday("09:05"), "Today, 09:05");
    EXPECT_EQ(table("fr").commonWhenYesterday("23:59"), "Hier à 23:59");
    EXPECT_EQ(table("en").commonSeasonEpisode(2, 10), utf8("Season 2 · Episode 10"));
    EXPECT_EQ(table("tr").commonSeasonEpisode(2, 10), utf8("2. Sezon · 10. Bölüm"));
    EXPECT_EQ(table("en").homeRuntimeMinutes(59), "59 min");
    EXPECT_EQ(table("en").homeRuntimeHours(1), "1 h");
    EXPECT_EQ(table("en").homeRuntimeHoursMinutes(2, 5), "2 h 5 min");
    EXPECT_EQ(table("fr").homeRuntimeHoursMinutes(2, 5), utf8("2\u00A0h 5\u00A0min"));
}
