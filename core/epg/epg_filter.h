#pragma once

#include "core/epg/epg_time.h"
#include "core/models/channel.h"

#include <QByteArray>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

struct PackedEpgFilter;

// What a guide load keeps: channels whose id is one of `ids` (without regard to case) or one of
// whose display names normalizes to a member of `names`, and programmes that end after `from`
// and start before `to`. Absent sets and times keep everything.
struct EpgFilter {
    std::optional<QSet<QString>> ids;
    std::optional<QSet<QString>> names; // already normalized
    std::optional<EpgTime> from;
    std::optional<EpgTime> to;

    PackedEpgFilter pack() const;
    static EpgFilter unpack(const PackedEpgFilter& packed);

    bool operator==(const EpgFilter&) const = default;
};

// The same filter as two byte buffers that cross to a worker thread without a copy: the UTF-8
// members of each set joined by line feeds. A member holding a line feed comes back split.
struct PackedEpgFilter {
    std::optional<QByteArray> ids;
    std::optional<QByteArray> names;
    std::optional<EpgTime> from;
    std::optional<EpgTime> to;
};

// The download filter of a playlist's entries, packed at once: the guide ids present and the
// normalized names and guide names, each member once, empty names left out. For a worker.
PackedEpgFilter packedEpgFilterFor(const QList<ChannelPtr>& entries, std::optional<EpgTime> from,
                                   std::optional<EpgTime> to);
