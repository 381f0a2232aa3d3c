#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>

// A locale as the interface language choice sees it: a language with an optional script and
// region. Codes keep the case convention of BCP 47 (language lower, Script title, REGION
// upper) but are otherwise stored as given; comparisons normalise deprecated codes.
struct AppLocale {
    QString language;
    QString script;
    QString region;

    // Reads "pt-BR", "pt_BR", "zh-Hant-TW", "es-419" or a POSIX name such as "de_AT.UTF-8";
    // variants and extensions are dropped. A tag without a usable language gives an empty one.
    static AppLocale fromTag(QStringView tag);
    QString toTag() const;

    QString normalizedLanguage() const;
    QString normalizedRegion() const;

    bool operator==(const AppLocale&) const = default;
};

// Deprecated language and region subtags replaced by their current ones ("iw" -> "he",
// "DD" -> "DE"); other codes come back unchanged.
QString normalizeLanguageCode(QStringView language);
QString normalizeRegionCode(QStringView region);

// The eleven interface languages, in their fixed order, without script or region.
const QList<AppLocale>& supportedAppLocales();
bool isSupportedAppLocale(const AppLocale& locale);

// The interface locale for a list of preferred locales: the first preferred locale that a
// supported one matches (exactly, by script, by region, then by language alone), else English.
AppLocale resolveAppLocale(const std::optional<QList<AppLocale>>& preferred,
                           const QList<AppLocale>& supported);
// The same result, also remembered as the process's interface locale.
AppLocale resolveAndRememberLocale(const std::optional<QList<AppLocale>>& preferred,
                                   const QList<AppLocale>& supported);

// The process's interface locale; on first use, before anything was remembered, it is resolved
// from the system's preferred languages and remembered.
AppLocale currentLocale();
void rememberAppLocale(const AppLocale& locale);

// Where the system's preferred languages come from (BCP 47 tags, most preferred first); the
// platform's list unless replaced, as tests do.
using PreferredLanguagesSource = std::function<QStringList()>;
void setPreferredLanguagesSource(PreferredLanguagesSource source);
QList<AppLocale> systemPreferredLocales();
// Forgets the remembered locale so the next currentLocale() resolves again (tests only).
void forgetRememberedAppLocale();

// The "app_language" setting: "system", empty or unset follow the system; a tag is used only
// when a supported locale has the same normalised language and region.
std::optional<AppLocale> appLocaleFromSetting(const std::optional<QString>& setting);
