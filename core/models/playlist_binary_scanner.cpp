/*
 * Hands out a snapshot's entry records one at a time, stopping by the header's count and not by
 * the end of the data.
 */
#include "core/models/playlist_binary_scanner.h"

PlaylistBinaryScanner::PlaylistBinaryScanner(OpenedPlaylistBinary opened)
    : m_in(std::move(opened.entries)), m_records(std::move(opened.records)), m_count(opened.header.count)
{
}

std::optional<PlaylistBinaryScanner> PlaylistBinaryScanner::open(QIODevice& file)
{
    try {
        OpenedPlaylistBinary opened = openPlaylistBinary(file);
        return PlaylistBinaryScanner(std::move(opened));
    } catch (...) {
        return std::nullopt;
    }
}

ChannelPtr PlaylistBinaryScanner::next()
{
    // What follows the last record is not an entry, so reading must stop here.
    if (m_read == m_count) return nullptr;
    ChannelPtr channel = m_records.read(m_in);
    ++m_read;
    return channel;
}
