/*
 * Pins down TV guide texts in several languages, where times, titles and channel names must come
 * out exactly as passed in while punctuation and word order follow the language.
 */
#include <gtest/gtest.h>

#include "app/l10n/app_localizations_lookup.h"
#include "tests/app/l10n/text_tables.h"

TEST(GuideTextsTest, TheRangeWithACategoryStartsWithThePlainRange)
{
    for (const AppLocale& locale : supportedAppLocales()) {
        const AppLocalizations& l10n = lookupAppLocalizations(locale);
        // Building the prefix from the plain range ties the two keys together whatever dash a
        // language uses: en has "–", es has "-".
        EXPECT_TRUE(l10n.guideTimeRangeInCategory("20:00", "21:30", "News")
                        .startsWith(l10n.guideTimeRange("20:00", "21:30") + utf8(" · ")))
            << locale.toTag().toStdString();
    }
}

TEST(GuideTextsTest, ValuesGoInUnchanged)
{
    const AppLocalizations& en = table("en");
    EXPECT_EQ(en.guideProgrammeLine("News 24", "Today", en.guideTimeRange("20:00", "21:30")),
              utf8("News 24 · Today · 20:00 – 21:30"));
    EXPECT_EQ(table("es").guideTimeRange("20:00", "21:30"), "20:00 - 21:30");
    // An empty value does not take its separator with it.
    EXPECT_EQ(en.guideProgrammeLine({}, "Today", "x"), utf8(" · Today · x"));
    EXPECT_EQ(en.guideReminderSet("Match"), utf8("We'll let you know when “Match” starts."));
    EXPECT_EQ(en.guideHoursCurrent(12), "Hours: 12h");
    // French puts a no-break space before the colon and the unit.
    EXPECT_EQ(table("fr").guideHoursCurrent(12), utf8("Heures\u00A0: 12\u00A0h"));
    EXPECT_EQ(table("tr").guideEventEnded("22:00"), "22:00 saatinde bitti");
    EXPECT_EQ(table("tr").guideEventLiveUntil("22:00"), utf8("Şu an canlı · 22:00 saatine kadar"));
    // Titles that hold quotation marks stay as they are.
    EXPECT_EQ(table("de").guideReminderStarting(utf8("„Tatort“"), "ARD"),
              utf8("„„Tatort““ beginnt gleich auf ARD."));
}
