/*
 * Checks that the start timeout message is recognised inside other text and in every supported
 * language, whichever locale is remembered.
 */
#include <gtest/gtest.h>

#include "app/l10n/app_localizations_lookup.h"
#include "app/l10n/start_timeout_text.h"

TEST(StartTimeoutTextTest, FoundInAnyCaseInsideALongerMessage)
{
    const AppLocale english{QStringLiteral("en"), {}, {}};
    const QString timeout = lookupAppLocalizations(english).playerStartTimeout();
    // Upper case and text on both sides show that the match ignores case and needs no whole-string
    // equality.
    EXPECT_TRUE(isStartTimeoutText(QStringLiteral("mpv falló: ") + timeout.toUpper() + QStringLiteral(" (x)")));
    EXPECT_FALSE(isStartTimeoutText(QStringLiteral("Failed to open http://h/x")));
    EXPECT_FALSE(isStartTimeoutText(QString()));
}

TEST(StartTimeoutTextTest, RecognisedAfterALanguageSwitch)
{
    const AppLocale german{QStringLiteral("de"), {}, {}};
    rememberAppLocale(german);
    // Must be taken before the switch to English, while German is remembered.
    const QString madeInGerman = currentL10n().playerStartTimeout();
    rememberAppLocale(AppLocale{QStringLiteral("en"), {}, {}});
    EXPECT_TRUE(isStartTimeoutText(madeInGerman));
    for (const AppLocale& locale : supportedAppLocales())
        EXPECT_TRUE(isStartTimeoutText(lookupAppLocalizations(locale).playerStartTimeout())) << locale.toTag().toStdString();
    // The remembered locale outlives this test, so it is dropped for the tests that follow.
    forgetRememberedAppLocale();
}
