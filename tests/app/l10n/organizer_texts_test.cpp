/*
 * Checks the texts of the channel organizer: plural forms for sources, corrections and hidden
 * channels, and the genre names that isAdultLabel() must recognise. The first tests compare
 * literal sentences from chosen language tables. The last one goes through the supported locales
 * and feeds the translated names back into the recognition code, so a translation and that code
 * have to change together.
 */
#include <gtest/gtest.h>

#include "app/l10n/app_localizations_lookup.h"
#include "tests/app/l10n/text_tables.h"
#include "core/organize/adult_label.h"

TEST(OrganizerTextsTest, SourcesOfTakesEachLanguagesForm)
{
    struct Case {
        const char* language;
        qint64 count;
        const char* text;
    };
    // Each row sits on a border between forms. Arabic 2 has a dual without a digit, 3 and 11 take
    // different nouns, and 100 takes another again. Russian 21 is singular and 22 is not.
    const Case cases[] = {
        {"ar", 2, "لهذه القناة مصدران"},
        {"ar", 3, "لهذه القناة 3 مصادر"},
        {"ar", 11, "لهذه القناة 11 مصدرًا"},
        {"ar", 100, "لهذه القناة 100 مصدر"},
        // No zero form in Arabic: 0 takes the other form.
        {"ar", 0, "لهذه القناة 0 مصدر"},
        {"pl", 2, "Ten kanał ma 2 źródła"},
        {"pl", 5, "Ten kanał ma 5 źródeł"},
        {"ru", 21, "У этого канала 21 источник"},
        {"ru", 22, "У этого канала 22 источника"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table(c.language).organizerSourcesOf(c.count), utf8(c.text))
            << c.language << ' ' << c.count;
}

TEST(OrganizerTextsTest, CountersHaveAZeroFormInEveryLanguage)
{
    struct Row {
        const char* language;
        const char* noCorrections;
        const char* noHidden;
    };
    // Zero has wording of its own here instead of a digit, unlike the sources text above, where
    // Arabic shows 0.
    const Row rows[] = {
        {"ar", "لا توجد تصحيحات", "لا توجد قنوات مخفية"},
        {"de", "Keine Korrekturen", "Keine ausgeblendeten Sender"},
        {"en", "No corrections", "No hidden channels"},
        {"es", "Sin correcciones", "Ningún canal oculto"},
        {"fr", "Aucune correction", "Aucune chaîne masquée"},
        {"it", "Nessuna correzione", "Nessun canale nascosto"},
        {"nl", "Geen correcties", "Geen verborgen zenders"},
        {"pl", "Brak poprawek", "Brak ukrytych kanałów"},
        {"pt", "Nenhuma correção", "Nenhum canal oculto"},
        {"ru", "Нет исправлений", "Нет скрытых каналов"},
        {"tr", "Düzeltme yok", "Gizli kanal yok"},
    };
    for (const Row& row : rows) {
        const AppLocalizations& l10n = table(row.language);
        EXPECT_EQ(l10n.organizerCorrectionsCount(0), utf8(row.noCorrections)) << row.language;
        EXPECT_EQ(l10n.organizerHiddenCount(0), utf8(row.noHidden)) << row.language;
    }
    // The counter line: one correction and two hidden channels.
    const AppLocalizations& en = table("en");
    // The line is joined from two texts, so each count picks its own form: 1 gives the singular, 2
    // the plural.
    EXPECT_EQ(en.organizerCorrectionsCount(1) + utf8(" · ") + en.organizerHiddenCount(2),
              utf8("1 correction of yours · 2 hidden channels"));
    // The Arabic dual says two by itself, so no digit appears.
    EXPECT_EQ(table("ar").organizerHiddenCount(2), utf8("قناتان مخفيتان"));
    // The shift is passed as text and its sign is kept, so the caller formats it.
    EXPECT_EQ(table("en").organizerRegionShift("-5"), "-5 h");
}

// The parental lock finds the adult category by its name, whatever the interface language.
TEST(OrganizerTextsTest, AdultGenreReadsAsAdultInEveryLanguage)
{
    // Loops over the supported list rather than fixed codes, so that a language added there is
    // checked as well.
    for (const AppLocale& locale : supportedAppLocales()) {
        const AppLocalizations& l10n = lookupAppLocalizations(locale);
        EXPECT_TRUE(isAdultLabel(l10n.organizerGenreAdult())) << l10n.organizerGenreAdult().toStdString();
        // The counter-check: a test that accepted every label would pass the line above but fail
        // here.
        EXPECT_FALSE(isAdultLabel(l10n.organizerGenreKids())) << l10n.organizerGenreKids().toStdString();
    }
}
