#pragma once

#include "core/models/channel.h"

#include <QString>

#include <memory>

class ChannelIndex;

// Finds an entry of one index by its library key (contentKey), as favorites, history and
// viewing habits store it. Holds the index, so a screen may keep it as long as it needs.
class KeyLookup {
public:
    explicit KeyLookup(std::shared_ptr<const ChannelIndex> index);

    // The entry, or null when the index knows none under the key (yet: see ChannelIndex::prefetch).
    ChannelPtr operator()(const QString& key) const;

private:
    std::shared_ptr<const ChannelIndex> m_index;
};
