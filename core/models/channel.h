#pragma once

#include "core/models/catchup_info.h"

#include <QMap>
#include <QString>

#include <memory>
#include <optional>

struct Channel;

// Entries are shared, never copied: two entries with equal fields are still different
// entries, so compare ChannelPtr values (identity), never the fields.
using ChannelPtr = std::shared_ptr<const Channel>;

// One playlist entry: a live channel, a movie or an episode of a series. Immutable once shared.
// Optional texts are absent rather than empty when they come from a parsed playlist; texts
// that repeat (group, country, language, a tvgName equal to name) share one buffer.
struct Channel {
    QString name;
    QString url;
    std::optional<QString> tvgId;
    std::optional<QString> tvgName;
    std::optional<QString> logo;
    std::optional<QString> group; // absent: uncategorized
    std::optional<qint64> number;
    std::shared_ptr<const CatchupInfo> catchup; // null when the entry has none
    QMap<QString, QString> headers;             // HTTP headers to send with the stream
    std::optional<QString> country;
    std::optional<QString> language;

    // Equality is identity.
    bool operator==(const Channel&) const = delete;

    // A new entry with every field of this one (headers and catch-up included) but the name
    // and group.
    ChannelPtr withNameAndGroup(QString newName, std::optional<QString> newGroup) const;
};
