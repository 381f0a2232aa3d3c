/*
 * Checks the texts for PIN entry, settings and adding a source. Plural forms and inserted values
 * are compared with literal strings in chosen languages, fetched by tag. Rules that must hold in
 * every supported language are checked by looping over supportedAppLocales(), so a locale added
 * there is covered without a change here.
 */
#include <gtest/gtest.h>

#include "app/l10n/app_localizations_lookup.h"
#include "tests/app/l10n/text_tables.h"

TEST(SettingsTextsTest, WrongAttemptsTakeEachLanguagesForm)
{
    struct Case {
        const char* language;
        qint64 attempts;
        const char* text;
    };
    // The count can change more than the noun. Russian 21 takes a singular verb and noun, while 22
    // and 25 share a verb but not a noun. Polish 21 does not follow 1: it reads like 12 and 25,
    // and 22 has its own verb and noun. Arabic drops the digit for 0, 1 and 2, and French keeps
    // the singular for 0.
    const Case cases[] = {
        {"en", 0, "Wrong PIN. 0 attempts left before you have to wait."},
        {"en", 1, "Wrong PIN. 1 attempt left before you have to wait."},
        {"ar", 0, "رمز PIN غير صحيح. لم تتبقَّ لديك أي محاولة قبل الاضطرار إلى الانتظار."},
        {"ar", 1, "رمز PIN غير صحيح. تبقّت لديك محاولة واحدة قبل الاضطرار إلى الانتظار."},
        {"ar", 2, "رمز PIN غير صحيح. تبقّت لديك محاولتان قبل الاضطرار إلى الانتظار."},
        {"ar", 11, "رمز PIN غير صحيح. تبقّت لديك 11 محاولة قبل الاضطرار إلى الانتظار."},
        {"ar", 100, "رمز PIN غير صحيح. تبقّت لديك 100 محاولة قبل الاضطرار إلى الانتظار."},
        {"fr", 0, "PIN incorrect. Il vous reste 0 tentative avant de devoir patienter."},
        {"ru", 21, "Неверный PIN. Осталась 21 попытка, затем придётся подождать."},
        {"ru", 22, "Неверный PIN. Осталось 22 попытки, затем придётся подождать."},
        {"ru", 25, "Неверный PIN. Осталось 25 попыток, затем придётся подождать."},
        {"pl", 1, "Nieprawidłowy PIN. Została 1 próba przed czasową blokadą."},
        {"pl", 12, "Nieprawidłowy PIN. Zostało 12 prób przed czasową blokadą."},
        {"pl", 21, "Nieprawidłowy PIN. Zostało 21 prób przed czasową blokadą."},
        {"pl", 22, "Nieprawidłowy PIN. Zostały 22 próby przed czasową blokadą."},
        {"pl", 25, "Nieprawidłowy PIN. Zostało 25 prób przed czasową blokadą."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table(c.language).pinWrongAttempts(c.attempts), utf8(c.text))
            << c.language << ' ' << c.attempts;
}

TEST(SettingsTextsTest, ValuesGoInAsGiven)
{
    const AppLocalizations& en = table("en");
    // An empty name leaves the two quotation marks side by side.
    EXPECT_EQ(en.settingsPlaylistRemoveMessage({}),
              utf8("“” will be removed from this device. Your provider isn’t affected."));
    EXPECT_EQ(en.settingsPlaylistRemoveMessage("My TV"),
              utf8("“My TV” will be removed from this device. Your provider isn’t affected."));
    // Every table states the 30 seconds in words, whatever number it is given.
    for (const AppLocale& locale : supportedAppLocales()) {
        const AppLocalizations& l10n = lookupAppLocalizations(locale);
        EXPECT_EQ(l10n.settingsAutoplayDescription(30), l10n.settingsAutoplayDescription(45))
            << l10n.localeName().toStdString();
        // Equal texts for 30 and 45 would also come from a sentence with no number at all, so the
        // digits 30 are looked for as well, with 45 passed in.
        EXPECT_TRUE(l10n.settingsAutoplayDescription(45).contains(u"30")) << l10n.localeName().toStdString();
    }
    // Turkish puts the percent sign before the number, so the sign belongs to each table's
    // sentence and callers pass the bare number.
    EXPECT_EQ(table("tr").settingsUpdatesDownloading(42), utf8("Güncelleme indiriliyor… %42"));
    EXPECT_EQ(en.settingsUpdatesDownloading(42), utf8("Downloading the update… 42%"));
    EXPECT_EQ(en.settingsUpdatesAvailable("1.5.0"), "A new version is available: 1.5.0.");
    EXPECT_EQ(en.pinLockedOutSeconds(59), "Too many attempts. Try again in 59 s.");
    EXPECT_EQ(en.settingsLanguageAutomaticDetail(utf8("Español")), utf8("Your system language: Español"));
    // The spaces inside the French quotation marks are no-break spaces. They are written as
    // escapes because an ordinary space looks the same in an editor but would fail the comparison.
    EXPECT_EQ(
        table("fr").parentalPinForCategory("XXX"),
        utf8("La catégorie «\u00A0XXX\u00A0» est réservée aux adultes. Saisissez votre PIN pour la voir."));
}

// The example addresses point at the reserved example host, never at a real one.
TEST(SettingsTextsTest, ExampleAddressesUseTheExampleHost)
{
    for (const AppLocale& locale : supportedAppLocales()) {
        const AppLocalizations& l10n = lookupAppLocalizations(locale);
        EXPECT_EQ(l10n.addSourceServerHint(), "http://example.com:8080") << l10n.localeName().toStdString();
        // Only the start and the ending are fixed for all languages, which leaves a table free to
        // translate the file name between them. The English address is compared in full after the
        // loop.
        EXPECT_TRUE(l10n.addSourceUrlHint().startsWith("http://example.com/"))
            << l10n.localeName().toStdString();
        EXPECT_TRUE(l10n.addSourceUrlHint().endsWith(".m3u")) << l10n.localeName().toStdString();
    }
    EXPECT_EQ(table("en").addSourceUrlHint(), "http://example.com/playlist.m3u");
}
