/*
 * Checks home screen texts whose result depends on more than the wording: plural forms, digit
 * grouping, no-break spaces, paragraph breaks and empty values. Numbers are tried through tables
 * of cases, and the structure of the long texts is checked in every supported language. Expected
 * strings are written out in full, so a deliberate change of wording has to be made here too.
 */
#include <gtest/gtest.h>

#include "app/l10n/app_localizations_lookup.h"
#include "tests/app/l10n/text_tables.h"

TEST(HomeTextsTest, ChannelCountTakesEachLanguagesForm)
{
    struct Case {
        const char* language;
        qint64 count;
        const char* text;
    };
    // The counts sit where the forms switch. Polish 22 takes few, but 12 and 25 take many; Russian
    // 21 goes back to the form for 1. French and Portuguese use the singular for 0, and the Arabic
    // texts for 0 and 2 show no digits.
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
    // The same 12000 stays ungrouped in one message and is grouped in the other. The separator
    // follows the language: a comma in en and ar, a point in de, the narrow no-break space U+202F
    // in fr.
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
    // The size arrives as finished text, so "12.5" keeps its point in German, while the count
    // becomes 300.000.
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
        // One blank line means two paragraphs, which a translation must keep.
        EXPECT_EQ(l10n.homeCompleteListBody("X").count(u"\n\n"), 1) << l10n.localeName().toStdString();
        EXPECT_EQ(l10n.homePanelGuideBody("X").count(u"\n\n"), 1) << l10n.localeName().toStdString();
        // The parameter is literal link text and must not be translated.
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
    // Turkish puts each number before its noun, so the translation decides where the values go.
    EXPECT_EQ(table("tr").commonSeasonEpisode(2, 10), utf8("2. Sezon · 10. Bölüm"));
    // Minutes, full hours and the mix of both are separate messages; the caller splits the runtime
    // and picks one.
    EXPECT_EQ(table("en").homeRuntimeMinutes(59), "59 min");
    EXPECT_EQ(table("en").homeRuntimeHours(1), "1 h");
    EXPECT_EQ(table("en").homeRuntimeHoursMinutes(2, 5), "2 h 5 min");
    EXPECT_EQ(table("fr").homeRuntimeHoursMinutes(2, 5), utf8("2\u00A0h 5\u00A0min"));
}
