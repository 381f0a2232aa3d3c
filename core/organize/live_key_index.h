#pragma once

#include <QList>
#include <QString>
#include <QStringView>

#include <functional>
#include <optional>
#include <vector>

// Content key → the entry holding a channel with that key, for every member of an organized
// list. A list has hundreds of thousands of keys, so the table keeps no texts: a slot holds a
// seeded hash tag and which copy of which entry it stands for, and a found slot is confirmed
// by the caller against that copy's own key.
class LiveKeyIndex {
public:
    struct Copy {
        quint32 entry;
        quint32 copy; // position in the entry's channels
    };

    LiveKeyIndex() = default;
    // One key per copy; a key met again replaces the earlier copy (the later entry wins).
    LiveKeyIndex(const QList<QString>& keys, const std::vector<Copy>& copies);

    // The copy under the key, if any: `keyOf` gives a candidate copy's key to confirm it.
    std::optional<Copy> find(QStringView key, const std::function<QString(Copy)>& keyOf) const;

    qsizetype size() const { return m_size; }
    qsizetype heldBytes() const;

private:
    struct Slot {
        quint32 tag = 0; // 0: empty
        quint32 copy = 0;
    };
    static quint32 tagOf(size_t hash) { return quint32(hash) | 1u; }

    std::vector<Slot> m_slots;
    std::vector<Copy> m_copies;
    qsizetype m_size = 0;
    size_t m_seed = 0;
};
