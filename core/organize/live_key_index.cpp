#include "core/organize/live_key_index.h"

#include <QHashFunctions>

#include <algorithm>
#include <bit>

LiveKeyIndex::LiveKeyIndex(const QList<QString>& keys, const std::vector<Copy>& copies)
    : m_seed(QHashSeed::globalSeed())
{
    // At most two thirds full, so probes stay short.
    const size_t wanted = size_t(std::max<qsizetype>(keys.size(), 4));
    const size_t capacity = std::bit_ceil(wanted + wanted / 2);
    m_slots.assign(capacity, Slot{});
    m_copies.reserve(copies.size());
    std::vector<quint32> keyOfCopy; // while building, the keys are at hand to compare
    keyOfCopy.reserve(copies.size());
    const size_t mask = capacity - 1;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        const size_t hash = qHash(QStringView(keys[i]), m_seed);
        const quint32 tag = tagOf(hash);
        for (size_t at = (hash >> 32 ^ hash >> 7) & mask;; at = (at + 1) & mask) {
            Slot& slot = m_slots[at];
            if (slot.tag == 0) {
                slot.tag = tag;
                slot.copy = quint32(m_copies.size());
                m_copies.push_back(copies[size_t(i)]);
                keyOfCopy.push_back(quint32(i));
                ++m_size;
                break;
            }
            if (slot.tag == tag && keys[keyOfCopy[slot.copy]] == keys[i]) {
                m_copies[slot.copy] = copies[size_t(i)];
                break;
            }
        }
    }
    m_copies.shrink_to_fit();
}

std::optional<LiveKeyIndex::Copy> LiveKeyIndex::find(QStringView key,
                                                     const std::function<QString(Copy)>& keyOf) const
{
    if (m_slots.empty()) return std::nullopt;
    const size_t hash = qHash(key, m_seed);
    const quint32 tag = tagOf(hash);
    const size_t mask = m_slots.size() - 1;
    for (size_t at = (hash >> 32 ^ hash >> 7) & mask;; at = (at + 1) & mask) {
        const Slot& slot = m_slots[at];
        if (slot.tag == 0) return std::nullopt;
        if (slot.tag == tag && keyOf(m_copies[slot.copy]) == key) return m_copies[slot.copy];
    }
}

qsizetype LiveKeyIndex::heldBytes() const
{
    return qsizetype(sizeof(*this) + m_slots.capacity() * sizeof(Slot) + m_copies.capacity() * sizeof(Copy));
}
