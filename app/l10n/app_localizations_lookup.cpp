/*
 * Finds the text table by normalised language alone and turns a missing one into an exception;
 * currentL10n passes in the remembered locale, which is resolved first if necessary.
 */
#include "app/l10n/app_localizations_lookup.h"

#include <stdexcept>

const AppLocalizations& lookupAppLocalizations(const AppLocale& locale)
{
    if (const AppLocalizations* table = appLocalizationsFor(locale.normalizedLanguage())) return *table;
    throw std::invalid_argument(
        QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\".")
            .arg(locale.toTag())
            .toStdString());
}

const AppLocalizations& currentL10n()
{
    return lookupAppLocalizations(currentLocale());
}
