#pragma once

#include "core/models/channel.h"

#include <QList>
#include <QMap>
#include <QString>

#include <functional>
#include <optional>

// A deterministic, realistic panel playlist: live channels with guide ids and numbers, movies
// and series episodes ("Show S01E02"), each with a group, a logo and panel-style URLs.
struct PlaylistGeneratorOptions {
    int entries = 300000;
    unsigned seed = 42;
    double liveShare = 0.15;   // the rest is split between
    double movieShare = 0.35;  // movies and series episodes
    double catchupShare = 0.1; // of the live channels
    // Live channels named as the organizer meets them (OrganizerLiveGenerator), in place of
    // "ES: Dark City HD" in "ES | NEWS".
    bool organizerLive = false;
};

// One generated entry, as a parser would read it from the playlist.
struct GeneratedEntry {
    QString name;
    QString url;
    std::optional<QString> tvgId;
    std::optional<QString> logo;
    QString group;
    std::optional<qint64> number;
    std::optional<QString> country;
    std::optional<QString> language;
    std::optional<QString> catchupType;
    std::optional<qint64> catchupDays;
    QMap<QString, QString> headers;
};

// Calls `onEntry` for every entry in file order.
void forEachGeneratedEntry(const PlaylistGeneratorOptions& options,
                           const std::function<void(const GeneratedEntry&)>& onEntry);

// The entries as shared channels, with repeated texts sharing one buffer and tvgName sharing
// the name's buffer, as a parser keeps them.
QList<ChannelPtr> generateChannels(const PlaylistGeneratorOptions& options = {});

// Resident memory of this process, after returning freed heap to the system.
qint64 residentBytes();
// Heap bytes currently allocated by this process.
qint64 heapBytesInUse();
