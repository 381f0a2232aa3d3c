#include "core/organize/live_key_index.h"

#include <QHashFunctions>

#include <algorithm>
#include <bit>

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

LiveKeyIndex::LiveKeyIndex(const QList<QString>& keys, const std::vector<Copy>& copies,
                           const std::vector<size_t>& hashes)
    : m_seed(QHashSeed::globalSeed())
{
    // At most two thirds full, so probes stay short.
    const size_t wanted = size_t(std::max<qsizetype>(keys.size(), 4));
    const size_t capacity = std::bit_ceil(wanted + wanted / 2);
    m_slots.assign(capacity, Slot{});
    // While building, the keys are at hand to compare: which key each slot holds.
    std::vector<quint32> keyOfSlot(capacity);
    const size_t mask = capacity - 1;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const size_t hash = hashes[size_t(i)];
        const quint16 tag = tagOf(hash);
        const Copy copy = copies[size_t(i)];
        const Slot filled{copy.entry, tag, quint16(std::min(copy.copy, farCopy))};
        for (size_t at = homeOf(hash, mask);; at = (at + 1) & mask) {
            Slot& slot = m_slots[at];
            if (slot.tag == 0) {
                slot = filled;
                keyOfSlot[at] = quint32(i);
                ++m_size;
                break;
            }
            if (slot.tag == tag && keys[keyOfSlot[at]] == keys[i]) {
                slot = filled;
                keyOfSlot[at] = quint32(i);
                break;
            }
        }
    }
}

std::optional<LiveKeyIndex::Copy>
LiveKeyIndex::find(QStringView key, const std::function<std::optional<QString>(Copy)>& keyOf) const
{
    if (m_slots.empty()) return std::nullopt;
    const size_t hash = qHash(key, m_seed);
    const quint16 tag = tagOf(hash);
    const size_t mask = m_slots.size() - 1;
    for (size_t at = homeOf(hash, mask);; at = (at + 1) & mask) {
        const Slot& slot = m_slots[at];
        if (slot.tag == 0) return std::nullopt;
        if (slot.tag != tag) continue;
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
    return qsizetype(sizeof(*this) + m_slots.capacity() * sizeof(Slot));
}
