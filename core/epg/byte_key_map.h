#pragma once

#include <QHashFunctions>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

// A hash of a byte string for hash tables of channel ids and names. Keys come from outside
// (guides, playlists): the hash is Qt's, keyed with the process's random seed, so no one can
// make many keys share a slot.
inline std::uint64_t hashBytes(std::string_view bytes, size_t seed = QHashSeed::globalSeed())
{
    return qHashBits(bytes.data(), bytes.size(), seed);
}

// An open-addressing hash map from byte strings to small values. Keys are either copied into
// the map's own storage (insertCopy) or held as views whose bytes the caller keeps alive and
// unchanged (insertView). The first insertion of a key wins.
template <typename Value> class ByteKeyMap {
public:
    ByteKeyMap() = default;
    ByteKeyMap(ByteKeyMap&&) noexcept = default;
    ByteKeyMap& operator=(ByteKeyMap&&) noexcept = default;

    size_t size() const { return m_count; }
    bool empty() const { return m_count == 0; }

    void reserve(size_t count)
    {
        size_t capacity = 16;
        while (capacity * 3 < count * 4 + 4)
            capacity *= 2;
        if (capacity > m_slots.size()) rehash(capacity);
    }

    const Value* find(std::string_view key) const
    {
        if (m_slots.empty()) return nullptr;
        const std::uint64_t hash = hashBytes(key);
        const size_t mask = m_slots.size() - 1;
        for (size_t i = size_t(hash) & mask;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (!slot.used) return nullptr;
            if (slot.hash == hash && slot.size == key.size() &&
                std::memcmp(slot.data, key.data(), key.size()) == 0)
                return &slot.value;
        }
    }
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // False (and nothing changed) when the key is present.
    bool insertView(std::string_view key, Value value) { return insert(key, value, false); }
    bool insertCopy(std::string_view key, Value value) { return insert(key, value, true); }

private:
    struct Slot {
        std::uint64_t hash = 0;
        const char* data = nullptr;
        std::uint32_t size = 0;
        bool used = false;
        Value value{};
    };

    bool insert(std::string_view key, Value value, bool copy)
    {
        if ((m_count + 1) * 4 > m_slots.size() * 3) rehash(m_slots.empty() ? 16 : m_slots.size() * 2);
        const std::uint64_t hash = hashBytes(key);
        const size_t mask = m_slots.size() - 1;
        size_t i = size_t(hash) & mask;
        for (;; i = (i + 1) & mask) {
            const Slot& slot = m_slots[i];
            if (!slot.used) break;
            if (slot.hash == hash && slot.size == key.size() &&
                std::memcmp(slot.data, key.data(), key.size()) == 0)
                return false;
        }
        Slot& slot = m_slots[i];
        slot.used = true;
        slot.hash = hash;
        slot.size = std::uint32_t(key.size());
        slot.data = copy ? store(key) : key.data();
        slot.value = value;
        ++m_count;
        return true;
    }

    const char* store(std::string_view key)
    {
        if (key.empty()) return "";
        if (m_chunkRoom < key.size()) {
            const size_t size = std::max<size_t>(key.size(), 64 * 1024);
            m_chunks.push_back(std::make_unique<char[]>(size));
            m_chunkNext = m_chunks.back().get();
            m_chunkRoom = size;
        }
        char* at = m_chunkNext;
        std::memcpy(at, key.data(), key.size());
        m_chunkNext += key.size();
        m_chunkRoom -= key.size();
        return at;
    }

    void rehash(size_t capacity)
    {
        std::vector<Slot> old = std::move(m_slots);
        m_slots.assign(capacity, Slot{});
        const size_t mask = capacity - 1;
        for (const Slot& slot : old) {
            if (!slot.used) continue;
            size_t i = size_t(slot.hash) & mask;
            while (m_slots[i].used)
                i = (i + 1) & mask;
            m_slots[i] = slot;
        }
    }

    std::vector<Slot> m_slots;
    size_t m_count = 0;
    std::vector<std::unique_ptr<char[]>> m_chunks;
    char* m_chunkNext = nullptr;
    size_t m_chunkRoom = 0;
};
