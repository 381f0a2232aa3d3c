#include "app/platform/system_locales.h"

#include <QLocale>

QStringList systemPreferredLanguageTags()
{
    return QLocale::system().uiLanguages();
}
