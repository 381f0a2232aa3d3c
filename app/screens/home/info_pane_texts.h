#pragma once

#include <QString>

#include <chrono>
#include <optional>

#include "app/loading/playlist_phase.h"
#include "core/epg/programme.h"
#include "core/library/media_info.h"

class AppLocalizations;

// The texts of the preview's info panes, as plain functions of what they show.

// The first of two addresses that is not blank, trimmed; none when both are blank or absent.
std::optional<QString> infoFirstUrl(const std::optional<QString>& first,
                                    const std::optional<QString>& second);

// Whole minutes (rounded down): "59 min", "1 h", "2 h 15 min" in the catalogue's words.
QString formatInfoRuntime(const AppLocalizations& l10n, std::chrono::seconds duration);

// The meta row of a movie or series: the rating with one decimal, then year, runtime and country
// joined by " · ". None when there is neither a rating nor any of those texts.
struct InfoMetaLine {
    std::optional<QString> rating;
    QString texts; // empty when only the rating shows
    bool operator==(const InfoMetaLine&) const = default;
};
std::optional<InfoMetaLine> infoMetaLine(const AppLocalizations& l10n, const MediaInfo& info);

// The line shown instead of the programme on now, by the guide's phase; `fromNames` when the
// shown guide was read only from schedules written in channel names.
QString infoGuidePhaseLine(const AppLocalizations& l10n, EpgPhase phase, bool fromNames);

// Start and end as local clock times, with the category when the programme has one.
QString infoProgrammeTimeLine(const AppLocalizations& l10n, const Programme& programme);
