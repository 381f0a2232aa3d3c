#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

// Content key → the entry holding a channel with that key, for every member of an organized
// list. A list has hundreds of thousands of keys, so the table keeps no texts: a slot holds
// which copy of which entry it stands for and a few bits of the key's seeded hash, and a found
// slot is confirmed by the caller against that copy's own key.
class LiveKeyIndex {
public:
    struct Copy {
        quint32 entry;
        quint32 copy; // position in the entry's channels
    };

    LiveKeyIndex() = default;
    // One key per copy; a key met again replaces the earlier copy (the later entry wins).
    LiveKeyIndex(const QList<QString>& keys, const std::vector<Copy>& copies);
    // The same with each key's hash worked out already: hashOf(keys[i]) for every i.
    LiveKeyIndex(const QList<QString>& keys, const std::vector<Copy>& copies, const std::vector<size_t>& hashes);

    static size_t hashOf(QStringView key);

    // The copy under the key, if any: `keyOf` gives a candidate copy's key to confirm it, or
    // nothing when the entry has no such copy.
    std::optional<Copy> find(QStringView key, const std::function<std::optional<QString>(Copy)>& keyOf) const;

    qsizetype size() const { return m_size; }
    qsizetype heldBytes() const;

private:
    // Copies from this position on are not told apart: a lookup tries each in turn.
    static constexpr quint32 farCopy = 0xFFFF;

    struct Slot {
        quint32 entry = 0;
        quint16 tag = 0; // 0: empty
        quint16 copy = 0;
    };
    static quint16 tagOf(size_t hash) { return quint16(hash >> 48) | 1u; }
    static size_t homeOf(size_t hash, size_t mask) { return (hash ^ hash >> 29) & mask; }

    // A big index is cut into a few tables by two bits of the hash, filled on threads of their
    // own; each is a range of m_slots.
    struct Shard {
        size_t begin = 0;
        size_t mask = 0; // its size less one
    };
    static size_t shardOf(size_t hash, size_t shards) { return (hash >> 40) & (shards - 1); }

    std::vector<Shard> m_shards;
    std::vector<Slot> m_slots;
    qsizetype m_size = 0;
    size_t m_seed = 0;
};
