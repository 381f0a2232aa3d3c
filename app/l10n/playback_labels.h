#pragma once

#include <QString>

#include <optional>

#include "app/l10n/app_locale.h"
#include "app/l10n/app_localizations.h"
#include "core/library/up_next.h"
#include "core/player/track_description.h"
#include "core/player/video_fit.h"

// Display texts of playback values. Pure functions of their arguments and the catalogue.

// The name of an interface language in that language ("Português" for pt-BR); a language
// without a name of its own gives the locale's tag.
QString languageAutonym(const AppLocale& locale);

struct VideoFitLabels {
    static QString label(VideoFit fit, const AppLocalizations& l10n);
    static QString description(VideoFit fit, const AppLocalizations& l10n);
};

struct EpisodePositionLabel {
    // The episode number, with the season before it when the series has seasons.
    static QString label(const EpisodePosition& position, const AppLocalizations& l10n);
};

struct UpNextSuggestionLabel {
    // A movie's group, or a series' season and episode counts; nothing for a movie without group.
    static std::optional<QString> detailLabel(const UpNextSuggestion& suggestion, const AppLocalizations& l10n);
};

struct TrackDescriptionLabel {
    // Language name, its title when the title says more, else the title or "Track N"; then the
    // channel layout when there is one worth showing.
    static QString label(const TrackDescription& description, const AppLocalizations& l10n);
};
