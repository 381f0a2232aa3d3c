#include <gtest/gtest.h>

#include "app/l10n/app_localizations_lookup.h"
#include "tests/app/l10n/text_tables.h"

TEST(GuideTextsTest, TellingRowsOfEveryLanguage)
{
    struct Row {
        const char* language;
        const char* hoursOption;
        const char* rangeInCategory;
        const char* startsOn;
        const char* alreadyStarted;
    };
    // Day label "D", times "20:00" and "21:30", category "News", title "T" and channel "C".
    const Row rows[] = {
        {"ar", "6 س", "20:00 - 21:30 · News", "يبدأ · D 20:00", "بدأ «T» بالفعل على C."},
        {"de", "6 h", "20:00 – 21:30 · News", "Beginnt am D um 20:00", "„T“ hat auf C bereits begonnen."},
        {"en", "6h", "20:00 – 21:30 · News", "Starts D at 20:00", "“T” has already started on C."},
        {"es", "6h", "20:00 - 21:30 · News", "Empieza · D 20:00", "«T» ya empezó en C."},
        {"fr", "6\u00A0h", "20:00 – 21:30 · News", "Commence le D à 20:00", "« T » a déjà commencé sur C."},
        {"it", "6h", "20:00 - 21:30 · News", "Inizia · D 20:00", "«T» è già iniziato su C."},
        {"nl", "6u", "20:00 - 21:30 · News", "Begint D om 20:00", "‘T’ is al begonnen op C."},
        {"pl", "6 h", "20:00 – 21:30 · News", "Start · D 20:00", "„T” już się zaczął na kanale C."},
        {"pt", "6h", "20:00 - 21:30 · News", "Começa D às 20:00", "“T” já começou em C."},
        {"ru", "6 ч", "20:00 – 21:30 · News", "Начало · D в 20:00", "«T» уже началась на канале C."},
        {"tr", "6 sa", "20:00 - 21:30 · News", "Başlıyor · D 20:00", "“T”, C kanalında başladı bile."},
    };
    for (const Row& row : rows) {
        const AppLocalizations& l10n = table(row.language);
        EXPECT_EQ(l10n.guideHoursOption(6), utf8(row.hoursOption)) << row.language;
        EXPECT_EQ(l10n.guideTimeRangeInCategory("20:00", "21:30", "News"), utf8(row.rangeInCategory))
            << row.language;
        EXPECT_EQ(l10n.guideEventStartsOn("D", "20:00"), utf8(row.startsOn)) << row.language;
        EXPECT_EQ(l10n.guideReminderStarted("T", "C"), utf8(row.alreadyStarted)) << row.language;
        // The plain range joins the times as the range with a category does.
        EXPECT_TRUE(l10n.guideTimeRangeInCategory("20:00", "21:30", "News")
                        .startsWith(l10n.guideTimeRange("20:00", "21:30") + utf8(" · ")))
            << row.language;
    }
}

TEST(GuideTextsTest, ValuesGoInUnchanged)
{
    const AppLocalizations& en = table("en");
    EXPECT_EQ(en.guideProgrammeLine("News 24", "Today", en.guideTimeRange("20:00", "21:30")),
              utf8("News 24 · Today · 20:00 – 21:30"));
    EXPECT_EQ(table("es").guideTimeRange("20:00", "21:30"), "20:00 - 21:30");
    EXPECT_EQ(en.guideProgrammeLine({}, "Today", "x"), utf8(" · Today · x"));
    EXPECT_EQ(en.guideReminderSet("Match"), utf8("We'll let you know when “Match” starts."));
    EXPECT_EQ(en.guideHoursCurrent(12), "Hours: 12h");
    EXPECT_EQ(table("fr").guideHoursCurrent(12), utf8("Heures\u00A0: 12\u00A0h"));
    EXPECT_EQ(table("tr").guideEventEnded("22:00"), "22:00 saatinde bitti");
    EXPECT_EQ(table("tr").guideEventLiveUntil("22:00"), utf8("Şu an canlı · 22:00 saatine kadar"));
    // Titles that hold quotation marks stay as they are.
    EXPECT_EQ(table("de").guideReminderStarting(utf8("„Tatort“"), "ARD"),
              utf8("„„Tatort““ beginnt gleich auf ARD."));
}
