#pragma once

#include <QString>

#include "app/l10n/app_locale.h"
#include "app/l10n/app_localizations_lookup.h"

// The generated table of one language, by its tag ("en", "pt-BR", ...).
inline const AppLocalizations& table(const char* language)
{
    return lookupAppLocalizations(AppLocale::fromTag(QString::fromLatin1(language)));
}

// Expected texts are written in UTF-8 in the tests.
inline QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}
