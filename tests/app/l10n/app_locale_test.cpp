/*
 * Follows a language tag from parsing to the text table it selects: a tag becomes language, script
 * and region, a list of preferred locales is matched against the supported ones, and the winner
 * picks a table. Two small helpers convert between tag strings and locales so that the cases can
 * be written as plain text. The plain tests pass their input as arguments, while the fixture tests
 * work on the locale remembered for the whole process. That value is filled on first use from the
 * system's language list and replaced by each later write, so it has to be cleared around every
 * such test.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "app/l10n/app_locale.h"
#include "app/l10n/app_localizations_lookup.h"

namespace {

QList<AppLocale> locales(const QStringList& tags)
{
    QList<AppLocale> list;
    for (const QString& tag : tags)
        list.append(AppLocale::fromTag(tag));
    return list;
}

// Matches against the app's real list, so the results expected by callers shift when a supported
// language is added or dropped.
QString resolveTag(const QStringList& preferred)
{
    return resolveAppLocale(locales(preferred), supportedAppLocales()).toTag();
}

// Keeps the process-wide locale and the system's language list from leaking between tests.
class RememberedLocaleTest : public ::testing::Test {
protected:
    // Cleared up front as well, because tests outside this fixture do no cleanup of their own.
    void SetUp() override { forgetRememberedAppLocale(); }
    void TearDown() override
    {
        // A test's lambda may refer to locals of its body, which are gone by now, so it must not
        // stay installed for a later query.
        setPreferredLanguagesSource(nullptr);
        forgetRememberedAppLocale();
    }
};

} // namespace

TEST(AppLocaleTest, ReadsTagsOfEveryShape)
{
    struct Case {
        const char* tag;
        const char* language;
        const char* script;
        const char* region;
    };
    // Hyphen and underscore both separate parts, and each part gets its own casing: "sr-latn-rs"
    // gives sr, Latn, RS. An encoding after a dot, a modifier after @, a variant such as 1996 and
    // a private-use tail are dropped. Without a usable language all three parts stay empty, as for
    // "C" and "1234".
    const Case cases[] = {
        {"pt-BR", "pt", "", "BR"},
        {"pt_br", "pt", "", "BR"},
        {"zh-Hant-TW", "zh", "Hant", "TW"},
        {"sr-latn-rs", "sr", "Latn", "RS"},
        {"es-419", "es", "", "419"},
        {"de_AT.UTF-8", "de", "", "AT"},
        {"ca_ES@valencia", "ca", "", "ES"},
        {" EN ", "en", "", ""},
        {"en-US-x-private", "en", "", "US"},
        {"de-1996", "de", "", ""},
        {"C", "", "", ""},
        {"", "", "", ""},
        {"1234", "", "", ""},
    };
    for (const Case& c : cases) {
        const AppLocale locale = AppLocale::fromTag(QString::fromUtf8(c.tag));
        EXPECT_EQ(locale.language, QString::fromUtf8(c.language)) << c.tag;
        EXPECT_EQ(locale.script, QString::fromUtf8(c.script)) << c.tag;
        EXPECT_EQ(locale.region, QString::fromUtf8(c.region)) << c.tag;
    }
    EXPECT_EQ(AppLocale::fromTag(u"zh_hant_tw").toTag(), "zh-Hant-TW");
}

TEST(AppLocaleTest, NormalisesDeprecatedCodesOnly)
{
    EXPECT_EQ(normalizeLanguageCode(u"iw"), "he");
    EXPECT_EQ(normalizeLanguageCode(u"in"), "id");
    EXPECT_EQ(normalizeLanguageCode(u"mo"), "ro");
    EXPECT_EQ(normalizeLanguageCode(u"yuu"), "yug");
    EXPECT_EQ(normalizeLanguageCode(u"de"), "de");
    EXPECT_EQ(normalizeRegionCode(u"DD"), "DE");
    EXPECT_EQ(normalizeRegionCode(u"ZR"), "CD");
    EXPECT_EQ(normalizeRegionCode(u"AT"), "AT");
    // No replacement lands on or leaves one of the interface languages.
    for (const AppLocale& supported : supportedAppLocales())
        EXPECT_EQ(normalizeLanguageCode(supported.language), supported.language);
}

TEST(AppLocaleTest, ResolvesTheFirstSupportedPreferredLanguage)
{
    struct Case {
        QStringList preferred;
        const char* expected;
    };
    // The user's order decides: {"zh-Hant-TW", "de-AT"} passes over zh, which is not supported,
    // and takes de. The result is the supported entry, so the requested region AT does not appear
    // in it. When nothing matches, the answer is en.
    const Case cases[] = {
        {{}, "en"},
        {{"pt-BR"}, "pt"},
        {{"zh-Hant-TW", "de-AT"}, "de"},
        {{"sr-Latn-RS"}, "en"},
        {{"iw-IL", "fr-CA"}, "fr"},
        {{"es-419", "en-US"}, "es"},
        {{"ar-EG"}, "ar"},
        {{"xx", "yy-ZZ"}, "en"},
        {{"C", "ru_RU.UTF-8"}, "ru"},
        {{"tr", "de"}, "tr"},
        {{"DE-de"}, "de"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(resolveTag(c.preferred), QString::fromUtf8(c.expected))
            << c.preferred.join(u',').toStdString();
    // Having no list is a different input from an empty list, but both end at English.
    EXPECT_EQ(resolveAppLocale(std::nullopt, supportedAppLocales()).toTag(), "en");
}

TEST(AppLocaleTest, ResolutionPrefersScriptThenRegionThenBareLanguage)
{
    // A list made for this test, with scripts and regions for the finer rules to act on. Its order
    // is part of the test: where candidates tie, the earlier one wins, so zh-Hant-TW must stay
    // ahead of zh-Hant and pt-PT ahead of pt-BR.
    const QList<AppLocale> supported =
        locales({"zh-Hans", "zh-Hant-TW", "zh-Hant", "pt-PT", "pt-BR", "sr-RS", "en"});
    const auto resolve = [&](const QStringList& preferred) {
        return resolveAppLocale(locales(preferred), supported).toTag();
    };
    EXPECT_EQ(resolve({"zh-Hant-TW"}), "zh-Hant-TW");
    EXPECT_EQ(resolve({"zh-Hant-HK"}), "zh-Hant-TW"); // same script: the first in supported order
    EXPECT_EQ(resolve({"pt-BR"}), "pt-BR");
    EXPECT_EQ(resolve({"pt"}), "pt-PT");         // every candidate has a region: the first one
    EXPECT_EQ(resolve({"sr-Latn-DD"}), "sr-RS"); // script and region unmatched: the language alone
    // The fallback is English even though zh-Hans leads the list.
    EXPECT_EQ(resolve({"zh"}), "en");            // every zh candidate has a script
    EXPECT_EQ(resolveAppLocale(locales({"de-DD"}), locales({"de-DE"})).toTag(), "de-DE");
}

TEST(AppLocaleTest, LooksUpTheTableOfTheNormalisedLanguage)
{
    EXPECT_EQ(lookupAppLocalizations(AppLocale::fromTag(u"pt-BR")).localeName(), "pt");
    EXPECT_EQ(lookupAppLocalizations(AppLocale::fromTag(u"pt-PT")).localeName(), "pt");
    EXPECT_EQ(lookupAppLocalizations(AppLocale::fromTag(u"ar-EG")).localeName(), "ar");
    // Compares addresses, not contents: both tags must lead to the same table object.
    EXPECT_EQ(&lookupAppLocalizations(AppLocale::fromTag(u"de")),
              &lookupAppLocalizations(AppLocale::fromTag(u"de-CH")));
    for (const AppLocale& supported : supportedAppLocales())
        EXPECT_EQ(lookupAppLocalizations(supported).localeName(), supported.language);

    // Unlike resolution, the lookup does not fall back to English. The message must carry the tag
    // as it was given, iw-IL, rather than the normalised he.
    try {
        lookupAppLocalizations(AppLocale::fromTag(u"iw-IL"));
        FAIL() << "an unsupported language must throw";
    } catch (const std::invalid_argument& e) {
        const QString message = QString::fromUtf8(e.what());
        EXPECT_TRUE(message.startsWith("AppLocalizations.delegate failed to load unsupported locale"))
            << e.what();
        EXPECT_TRUE(message.contains("iw-IL")) << e.what();
    }
}

TEST(AppLocaleTest, ReadsTheLanguageSetting)
{
    // An empty result means that the setting makes no choice. Only a bare, supported language
    // counts as one.
    EXPECT_EQ(appLocaleFromSetting(std::nullopt), std::nullopt);
    EXPECT_EQ(appLocaleFromSetting(QString()), std::nullopt);
    EXPECT_EQ(appLocaleFromSetting(QStringLiteral("system")), std::nullopt);
    EXPECT_EQ(appLocaleFromSetting(QStringLiteral("pt-BR")), std::nullopt); // a region: follow the system
    EXPECT_EQ(appLocaleFromSetting(QStringLiteral("de_AT")), std::nullopt);
    EXPECT_EQ(appLocaleFromSetting(QStringLiteral("xx")), std::nullopt);
    EXPECT_EQ(appLocaleFromSetting(QStringLiteral("de"))->toTag(), "de");
    EXPECT_EQ(appLocaleFromSetting(QStringLiteral("ar"))->toTag(), "ar");
}

TEST_F(RememberedLocaleTest, FirstUseResolvesTheSystemLanguagesAndRemembersThem)
{
    // Counts reads of the system list. zh is not supported, so nl wins, and the call through
    // currentL10n() must reuse the remembered locale and leave the count at 1.
    int queries = 0;
    setPreferredLanguagesSource([&queries] {
        ++queries;
        return QStringList{"zh-Hant-TW", "nl-BE"};
    });
    EXPECT_EQ(currentLocale().toTag(), "nl");
    EXPECT_EQ(currentL10n().localeName(), "nl");
    EXPECT_EQ(queries, 1);

    // The last write wins: a root build or the resolution callback replaces it.
    EXPECT_EQ(resolveAndRememberLocale(locales({"pl-PL"}), supportedAppLocales()).toTag(), "pl");
    EXPECT_EQ(currentL10n().localeName(), "pl");
    rememberAppLocale(AppLocale::fromTag(u"it"));
    EXPECT_EQ(currentLocale().toTag(), "it");
    // Both writes replaced the remembered locale without asking the system again.
    EXPECT_EQ(queries, 1);
}

TEST_F(RememberedLocaleTest, NoSystemLanguageGivesEnglish)
{
    setPreferredLanguagesSource([] { return QStringList{}; });
    EXPECT_EQ(currentLocale().toTag(), "en");
    EXPECT_EQ(currentL10n().errorUrlEmpty(), "Enter the address");
}
