#pragma once

#include "app/l10n/app_locale.h"
#include "app/l10n/app_localizations.h"

// The table of a locale's language (deprecated codes replaced, script and region ignored: pt-BR
// and pt-PT both give Portuguese). Throws std::invalid_argument for a language without a table;
// callers pass resolved locales, so that is a programming error.
const AppLocalizations& lookupAppLocalizations(const AppLocale& locale);

// The table of the process's interface locale, for code that has no screen.
const AppLocalizations& currentL10n();
