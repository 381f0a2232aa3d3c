#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

#include "core/player/playback_values.h"

class AppLocalizations;

// One line of the player's audio and subtitle menu.
struct TrackMenuEntry {
    enum class Kind { header, note, divider, choice };
    Kind kind = Kind::note;
    QString key; // element key of a choice: "audio-<id>", "subtitle-<id>", "subtitle-off"
    QString text;
    std::optional<QString> id; // a choice's track; none with subtitle: subtitles off
    bool subtitle = false;
    bool marked = false;

    bool operator==(const TrackMenuEntry&) const = default;
};

// The audio section, a divider, then the subtitle section with its off choice (none when the
// engine shows no subtitles), from the tracks as the engine reports them.
QList<TrackMenuEntry> trackMenuEntries(const MediaTracks& tracks, const AppLocalizations& l10n);
// The same as plain objects for a screen: {kind, key, text, id, subtitle, marked}.
QVariantList trackMenuEntriesForQml(const QList<TrackMenuEntry>& entries);
