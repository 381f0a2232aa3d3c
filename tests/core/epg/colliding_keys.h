#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// Keys that all share one hash under a fixed, unseeded hash of the kind guide tables once used:
// each of its steps can be undone, so whoever knows it can make any number of keys land in one
// slot. A table keyed by outside data must not be fooled by them.
namespace colliding_keys {

inline constexpr std::uint64_t kOne = 0x9E3779B97F4A7C15ull;
inline constexpr std::uint64_t kTwo = 0xD6E8FEB86659FD93ull;

inline std::uint64_t unseededHash(const std::string& bytes)
{
    const char* p = bytes.data();
    size_t n = bytes.size();
    std::uint64_t h = kOne ^ (std::uint64_t(n) * kTwo);
    while (n >= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * kTwo;
        h ^= h >> 32;
        p += 8;
        n -= 8;
    }
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    h = (h ^ w ^ (std::uint64_t(n) << 56)) * kOne;
    h ^= h >> 29;
    h *= kTwo;
    h ^= h >> 32;
    return h;
}

// `count` different 16-byte keys: the first eight bytes count up, the last eight bring the
// hash's state back to one value.
inline std::vector<std::string> keysSharingUnseededHash(int count)
{
    constexpr std::uint64_t kJoin = 0x0123456789ABCDEFull;
    std::vector<std::string> keys;
    keys.reserve(size_t(count));
    for (int i = 0; i < count; ++i) {
        const std::uint64_t first = std::uint64_t(i) * 0x100000001ull + 1;
        std::uint64_t state = (kOne ^ (16 * kTwo) ^ first) * kTwo;
        state ^= state >> 32;
        const std::uint64_t second = kJoin ^ state;
        std::string key(16, '\0');
        std::memcpy(key.data(), &first, 8);
        std::memcpy(key.data() + 8, &second, 8);
        keys.push_back(std::move(key));
    }
    return keys;
}

} // namespace colliding_keys
