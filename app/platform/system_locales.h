#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The user's preferred interface languages as BCP 47 tags, most preferred first (on Linux from
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG, as the toolkit reads them).
QStringList systemPreferredLanguageTags();

// The country of the user's locale as the platform writes it ("MX" for es_MX), nothing when
// the locale names none (the C locale).
std::optional<QString> systemCountryCode();
