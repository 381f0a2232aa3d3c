/*
 * Builds page addresses in three steps: languageOf() settles the language, pathFor() puts it
 * before the path, and page() turns the result into a URL. The functions without an argument ask
 * for the current locale on each call and store nothing.
 */
#include "app/app/site_links.h"

#include "core/util/service_host.h"

namespace SiteLinks {

QString languageOf(const AppLocale& locale)
{
    const QString language = locale.normalizedLanguage().toLower();
    // The comparison is exact and the code was lower-cased above, so a supported language matches
    // only if it is listed in lower case.
    for (const AppLocale& supported : supportedAppLocales())
        if (supported.language == language) return language;
    return QStringLiteral("en");
}

QString pathFor(const AppLocale& locale, const QString& path)
{
    const QString language = languageOf(locale);
    if (language == QLatin1String("es")) return path;
    if (path == QLatin1String("/")) return QLatin1Char('/') + language + QLatin1Char('/');
    // The path must bring its own leading slash: "/support" becomes "/en/support" in English.
    return QLatin1Char('/') + language + path;
}

namespace {
QUrl page(const AppLocale& locale, const char* path)
{
    return makerServiceUrl(pathFor(locale, QString::fromLatin1(path)));
}
} // namespace

QUrl downloadFor(const AppLocale& locale)
{
    return page(locale, "/downloads");
}
QUrl supportFor(const AppLocale& locale)
{
    return page(locale, "/support");
}
QUrl privacyFor(const AppLocale& locale)
{
    return page(locale, "/privacy");
}
QUrl termsFor(const AppLocale& locale)
{
    return page(locale, "/terms");
}

QUrl download()
{
    return downloadFor(currentLocale());
}
QUrl support()
{
    return supportFor(currentLocale());
}
QUrl privacy()
{
    return privacyFor(currentLocale());
}
QUrl terms()
{
    return termsFor(currentLocale());
}

} // namespace SiteLinks
