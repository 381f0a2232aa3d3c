#pragma once

#include "core/epg/epg_time.h"

#include <QString>

#include <optional>

// One programme of a guide, as a plain value. Guides keep their programmes in a compact form
// and make these when asked.
struct Programme {
    EpgTime start;
    EpgTime stop;
    QString title; // never empty
    std::optional<QString> description;
    std::optional<QString> category; // for events read from channel names: the channel's group
    std::optional<QString> icon;
    bool fromChannelName = false; // read from a channel name rather than a guide

    bool operator==(const Programme&) const = default;
};
