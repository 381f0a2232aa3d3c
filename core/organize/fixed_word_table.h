#pragma once

#include <QList>
#include <QStringView>

#include <optional>

// A read-only table of the organizer's own words (built once, never keyed by outside data):
// open addressing over a power-of-two array, at most half full, so a lookup is one hash and
// a probe or two. Keys are views of texts that outlive the table.
template <class T> class FixedWordTable {
public:
    // Inserts the word, or gives the entry it already has.
    T& operator[](QStringView word)
    {
        if ((m_count + 1) * 2 > m_slots.size()) grow();
        Slot& slot = m_slots[find(word)];
        if (!slot.used) {
            slot.used = true;
            slot.key = word;
            slot.value = T{};
            ++m_count;
        }
        return slot.value;
    }

    std::optional<T> value(QStringView word) const
    {
        if (m_slots.isEmpty()) return std::nullopt;
        const Slot& slot = m_slots[find(word)];
        if (!slot.used) return std::nullopt;
        return slot.value;
    }

    bool contains(QStringView word) const { return value(word).has_value(); }
    qsizetype size() const { return m_count; }

private:
    struct Slot {
        QStringView key;
        T value{};
        bool used = false;
    };

    static quint64 hashOf(QStringView text)
    {
        quint64 hash = 0x9E3779B97F4A7C15ull ^ quint64(text.size());
        for (const QChar c : text)
            hash = (hash ^ c.unicode()) * 0x100000001B3ull;
        return hash ^ (hash >> 29);
    }

    // The slot holding the word, or the empty one where it would go.
    qsizetype find(QStringView word) const
    {
        const qsizetype mask = m_slots.size() - 1;
        for (qsizetype at = qsizetype(hashOf(word)) & mask;; at = (at + 1) & mask) {
            const Slot& slot = m_slots[at];
            if (!slot.used || slot.key == word) return at;
        }
    }

    void grow()
    {
        QList<Slot> old = std::move(m_slots);
        m_slots = QList<Slot>(old.isEmpty() ? 64 : old.size() * 2);
        m_count = 0;
        for (const Slot& slot : old) {
            if (slot.used) (*this)[slot.key] = slot.value;
        }
    }

    QList<Slot> m_slots;
    qsizetype m_count = 0;
};
