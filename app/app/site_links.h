#pragma once

#include <QString>
#include <QUrl>

#include "app/l10n/app_locale.h"

// The pages of the maker's site in the interface language: Spanish pages sit at the root, the
// other ten languages under "/<language>", any other language reads English. Every address is
// empty while the build names no service host.
namespace SiteLinks {

QUrl download();
QUrl support();
QUrl privacy();
QUrl terms();

QUrl downloadFor(const AppLocale& locale);
QUrl supportFor(const AppLocale& locale);
QUrl privacyFor(const AppLocale& locale);
QUrl termsFor(const AppLocale& locale);

// The canonical language code when it is one of the eleven, else "en".
QString languageOf(const AppLocale& locale);
// The path of a page ("/support", or "/" for the root) for a locale.
QString pathFor(const AppLocale& locale, const QString& path);

} // namespace SiteLinks
