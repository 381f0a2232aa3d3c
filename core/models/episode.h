#pragma once

#include "core/models/channel.h"

#include <optional>

// One entry of a series with the season and number read from its name (absent when the name
// carries none).
struct Episode {
    ChannelPtr channel;
    std::optional<qint64> season;
    std::optional<qint64> episode;
};
