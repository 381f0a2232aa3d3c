/*
 * Reads the system locale afresh at each call; a locale without a territory gives nothing rather
 * than an empty code.
 */
#include "app/platform/system_locales.h"

#include <QLocale>

QStringList systemPreferredLanguageTags()
{
    return QLocale::system().uiLanguages();
}

std::optional<QString> systemCountryCode()
{
    const QLocale locale = QLocale::system();
    if (locale.territory() == QLocale::AnyTerritory) return std::nullopt;
    return QLocale::territoryToCode(locale.territory());
}
