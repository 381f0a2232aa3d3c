/*
 * Converts a guide filter between sets of strings and joined UTF-8 buffers, and builds the packed
 * form straight from a playlist. pack and unpack carry the two times over unchanged and keep an
 * absent set distinct from an empty one. packedEpgFilterFor skips the string sets: it feeds ids
 * and normalized names to a SetPacker each, which drops repeats while it writes.
 */
#include "epg_filter.h"

#include "core/epg/byte_key_map.h"
#include "core/epg/channel_name.h"
#include "core/epg/epg_text_store.h"

namespace {

// Members come in hash order, so equal sets may give different bytes; compare the unpacked filters
// instead.
QByteArray packSet(const QSet<QString>& set)
{
    std::string bytes;
    bool first = true;
    for (const QString& member : set) {
        if (!first) bytes.push_back('\n');
        first = false;
        appendUtf8(member, bytes);
    }
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

QSet<QString> unpackSet(const QByteArray& bytes)
{
    QSet<QString> set;
    // Splitting an empty buffer gives one empty member, so without this check an empty set would
    // come back with one entry.
    if (bytes.isEmpty()) return set;
    for (const QByteArray& member : bytes.split('\n'))
        set.insert(QString::fromUtf8(member));
    return set;
}

// Appends each member once, line-feed separated.
class SetPacker {
public:
    void add(std::string_view member)
    {
        // The set keeps its own copy of the bytes, since callers reuse the buffer behind member
        // for the next entry.
        if (!m_seen.insertCopy(member, true)) return;
        if (!m_bytes.empty()) m_bytes.push_back('\n');
        m_bytes.append(member);
    }
    QByteArray bytes() const { return QByteArray(m_bytes.data(), qsizetype(m_bytes.size())); }

private:
    ByteKeyMap<bool> m_seen;
    std::string m_bytes;
};

} // namespace

PackedEpgFilter EpgFilter::pack() const
{
    PackedEpgFilter packed;
    if (ids) packed.ids = packSet(*ids);
    if (names) packed.names = packSet(*names);
    packed.from = from;
    packed.to = to;
    return packed;
}

EpgFilter EpgFilter::unpack(const PackedEpgFilter& packed)
{
    EpgFilter filter;
    if (packed.ids) filter.ids = unpackSet(*packed.ids);
    if (packed.names) filter.names = unpackSet(*packed.names);
    filter.from = packed.from;
    filter.to = packed.to;
    return filter;
}

PackedEpgFilter packedEpgFilterFor(const QList<ChannelPtr>& entries, std::optional<EpgTime> from,
                                   std::optional<EpgTime> to)
{
    SetPacker ids, names;
    std::string key;
    std::string id;
    for (const ChannelPtr& entry : entries) {
        if (const std::optional<QString> tvgId = entry->tvgId()) {
            // appendUtf8 adds to the end, so the previous entry's id has to go first.
            id.clear();
            appendUtf8(*tvgId, id);
            ids.add(id);
        }
        normalizeChannelName(entry->nameView(), key);
        if (!key.empty()) names.add(key);
        if (const std::optional<QString> tvgName = entry->tvgName()) {
            normalizeChannelName(*tvgName, key);
            if (!key.empty()) names.add(key);
        }
    }
    // Both sets are present even when nothing was collected, so a playlist without entries gives a
    // filter that matches no channel, not one that keeps everything.
    return PackedEpgFilter{ids.bytes(), names.bytes(), from, to};
}
