#pragma once

#include <QStringList>

// The user's preferred interface languages as BCP 47 tags, most preferred first (on Linux from
// LANGUAGE, LC_ALL, LC_MESSAGES and LANG, as the toolkit reads them).
QStringList systemPreferredLanguageTags();
