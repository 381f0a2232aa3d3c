/*
 * Feeds error texts to classifyPlaybackFailure and compares the class it returns. A single table
 * holds both the texts that must match and the near misses that must not, so a loosened pattern
 * shows up as a wrong class.
 */
#include <gtest/gtest.h>

#include "app/l10n/app_locale.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/player/playback_failure_classifier.h"

TEST(PlaybackFailureClassifierTest, ClassesOfFailureTexts)
{
    // A German text in upper case shows that the app's own timeout message is recognised in
    // another language and whatever its case.
    const QString otherLanguageTimeout =
        lookupAppLocalizations(AppLocale::fromTag(u"de")).playerStartTimeout().toUpper();
    // A status code counts in "error 404" but not as a measure ("404 ms", "404s", "pos 404"), as
    // part of a longer number ("403.5", "14030") or inside a link.
    const QList<std::pair<QString, PlaybackFailure>> cases{
        {QStringLiteral("error 404"), PlaybackFailure::unavailable},
        {QStringLiteral("HTTP 503 from the server"), PlaybackFailure::unavailable},
        {QStringLiteral("buffer 404 ms"), PlaybackFailure::none},
        {QStringLiteral("waited 404s"), PlaybackFailure::none},
        {QStringLiteral("pos 404"), PlaybackFailure::none},
        {QStringLiteral("403.5"), PlaybackFailure::none},
        {QStringLiteral("14030"), PlaybackFailure::none},
        {QStringLiteral("failed http://host.test/404/403 here"), PlaybackFailure::none},
        {QStringLiteral("Forbidden"), PlaybackFailure::unavailable},
        {QStringLiteral("read timed out"), PlaybackFailure::unavailable},
        {QStringLiteral("connection refused"), PlaybackFailure::network},
        {QStringLiteral("Could not resolve host"), PlaybackFailure::network},
        {QStringLiteral("Unsupported codec"), PlaybackFailure::format},
        {QStringLiteral("Failed to recognize file format."), PlaybackFailure::format},
        {QStringLiteral("códec no soportado"), PlaybackFailure::format},
        {otherLanguageTimeout + QStringLiteral(" (mpv)"), PlaybackFailure::unavailable},
        {QStringLiteral("something odd"), PlaybackFailure::none},
        {QString(), PlaybackFailure::none},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(classifyPlaybackFailure(text), expected) << text.toStdString();
    // The second argument changes only the fallback here: the same unknown text gives none without
    // it and unavailable with it.
    EXPECT_EQ(classifyPlaybackFailure(QStringLiteral("something odd"), true), PlaybackFailure::unavailable);
}
