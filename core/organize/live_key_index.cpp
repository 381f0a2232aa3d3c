/*
 * Maps string keys to copies without keeping the keys: a slot holds only an entry, a copy number
 * and a 16-bit tag of the hash. The constructor divides the keys by hash into one, two or four
 * tables, fills them in parallel and waits for the threads. find() probes the one table that the
 * key's hash leads to and has the caller's keyOf supply the text to compare.
 */
#include "core/organize/live_key_index.h"

#include <QHashFunctions>

#include <algorithm>
#include <array>
#include <bit>
#include <thread>

namespace {

// Below this many keys a table of its own is not worth a thread.
constexpr qsizetype kLiveKeysPerShard = 32768;

} // namespace

// Hashes passed to the constructor must come from here, as find() hashes with the same global
// seed, saved in m_seed.
size_t LiveKeyIndex::hashOf(QStringView key)
{
    return qHash(key, QHashSeed::globalSeed());
}

LiveKeyIndex::LiveKeyIndex(const QList<QString>& keys, const std::vector<Copy>& copies)
    : LiveKeyIndex(keys, copies, [&] {
        std::vector<size_t> hashes;
        hashes.reserve(size_t(keys.size()));
        for (const QString& key : keys)
            hashes.push_back(hashOf(key));
        return hashes;
    }())
{
}

// The three lists run in parallel: item i of each belongs to the same key.
LiveKeyIndex::LiveKeyIndex(const QList<QString>& keys, const std::vector<Copy>& copies,
                           const std::vector<size_t>& hashes)
    : m_seed(QHashSeed::globalSeed())
{
    const qsizetype count = keys.size();
    // 65535 keys still take one table, 65536 take two and 131072 take four.
    const size_t shards = count >= 4 * kLiveKeysPerShard ? 4 : count >= 2 * kLiveKeysPerShard ? 2 : 1;
    std::array<size_t, 4> counts{};
    if (shards > 1)
        for (const size_t hash : hashes)
            ++counts[shardOf(hash, shards)];
    else
        counts[0] = size_t(count);
    // Each at most two thirds full, so probes stay short.
    size_t capacity = 0;
    for (size_t shard = 0; shard < shards; ++shard) {
        // Even a table with no keys asks for 4 and gets 8 slots, so a probe meets a free one and
        // ends.
        const size_t wanted = std::max<size_t>(counts[shard], 4);
        // A power of two lets the mask wrap the probe: 1000 keys ask for 1500 slots and get 2048.
        const size_t size = std::bit_ceil(wanted + wanted / 2);
        m_shards.push_back(Shard{capacity, size - 1});
        capacity += size;
    }
    m_slots.assign(capacity, Slot{});
    // While building, the keys are at hand to compare: which key each slot holds.
    std::vector<quint32> keyOfSlot(capacity);
    std::array<qsizetype, 4> sizes{};
    // Each table takes its keys in list order, so a key met again still replaces the earlier copy.
    const auto fill = [&](size_t shard) {
        Slot* const table = m_slots.data() + m_shards[shard].begin;
        quint32* const keyOf = keyOfSlot.data() + m_shards[shard].begin;
        const size_t mask = m_shards[shard].mask;
        qsizetype filled = 0;
        for (qsizetype i = 0; i < count; ++i) {
            const size_t hash = hashes[size_t(i)];
            // Each thread reads the whole list but writes only its own shard's slots and size, so
            // the threads need no lock.
            if (shards > 1 && shardOf(hash, shards) != shard) continue;
            const quint16 tag = tagOf(hash);
            const Copy copy = copies[size_t(i)];
            // Larger copy numbers are cut to farCopy, which find() takes as the place to start
            // searching.
            const Slot made{copy.entry, tag, quint16(std::min(copy.copy, farCopy))};
            for (size_t at = homeOf(hash, mask);; at = (at + 1) & mask) {
                Slot& slot = table[at];
                if (slot.tag == 0) {
                    slot = made;
                    keyOf[at] = quint32(i);
                    ++filled;
                    break;
                }
                // Different keys can share a tag, so only the text proves a repeat.
                if (slot.tag == tag && keys[keyOf[at]] == keys[i]) {
                    slot = made;
                    keyOf[at] = quint32(i);
                    break;
                }
            }
        }
        sizes[shard] = filled;
    };
    {
        std::vector<std::jthread> helpers;
        for (size_t shard = 1; shard < shards; ++shard)
            helpers.emplace_back(fill, shard);
        fill(0);
    }
    for (const qsizetype filled : sizes)
        m_size += filled;
}

std::optional<LiveKeyIndex::Copy>
LiveKeyIndex::find(QStringView key, const std::function<std::optional<QString>(Copy)>& keyOf) const
{
    if (m_slots.empty()) return std::nullopt;
    const size_t hash = qHash(key, m_seed);
    const quint16 tag = tagOf(hash);
    const Shard& shard = m_shards[shardOf(hash, m_shards.size())];
    const Slot* const table = m_slots.data() + shard.begin;
    for (size_t at = homeOf(hash, shard.mask);; at = (at + 1) & shard.mask) {
        const Slot& slot = table[at];
        if (slot.tag == 0) return std::nullopt;
        if (slot.tag != tag) continue;
        // A slot with farCopy stands for that copy or a later one, so the walk goes on until a key
        // matches or keyOf gives nothing. For other values one comparison is enough, and a
        // mismatch goes back to probing.
        for (Copy copy{slot.entry, slot.copy};; ++copy.copy) {
            const std::optional<QString> candidate = keyOf(copy);
            if (!candidate) break;
            if (*candidate == key) return copy;
            if (slot.copy != farCopy) break;
        }
    }
}

qsizetype LiveKeyIndex::heldBytes() const
{
    return qsizetype(sizeof(*this) + m_slots.capacity() * sizeof(Slot) + m_shards.capacity() * sizeof(Shard));
}
