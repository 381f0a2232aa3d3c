#pragma once

#include <QString>
#include <QStringView>

#include "app/l10n/app_localizations.h"
#include "core/organize/channel_dimensions.h"

// The text a category key shows as ("genre:sports" → "Sports", "country:MX" → "México").
// Language and country names are each in their own language, whatever the interface's.
// Pure functions of immutable catalogues: safe on any thread.
QString organizerCategoryLabel(const AppLocalizations& l10n, QStringView key);
QString organizerGenreLabel(const AppLocalizations& l10n, ChannelGenre genre);
