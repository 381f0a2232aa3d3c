/*
 * Forwards each key to the index, which it keeps alive through shared ownership.
 */
#include "core/lists/key_lookup.h"

#include "core/lists/channel_index.h"

KeyLookup::KeyLookup(std::shared_ptr<const ChannelIndex> index) : m_index(std::move(index)) {}

ChannelPtr KeyLookup::operator()(const QString& key) const
{
    return m_index->channelOf(key);
}
