#pragma once

#include <QByteArrayView>

#include <algorithm>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// How many bytes at the start of `text` equal those of `base`. An entry's own text is kept as
// that length and the rest: per-channel addresses and user agents mostly differ in a few bytes
// at the end. Inline: called for two texts of every such entry.
__attribute__((always_inline)) inline size_t sharedStartOf(QByteArrayView text, QByteArrayView base)
{
    const size_t n = size_t(std::min(text.size(), base.size()));
    const char* const a = text.data();
    const char* const b = base.data();
    size_t i = 0;
#ifdef __SSE2__
    // Thirty-two bytes at a time: these texts share most of their length.
    auto same16 = [a, b](size_t at) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
        return unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)));
    };
    for (; i + 32 <= n; i += 32) {
        const unsigned same = same16(i) | same16(i + 16) << 16;
        if (same != 0xFFFFFFFFu) return i + size_t(std::countr_zero(~same));
    }
    if (i + 16 <= n) {
        const unsigned same = same16(i);
        if (same != 0xFFFF) return i + size_t(std::countr_zero(~same));
        i += 16;
    }
    // The last sixteen bytes, overlapping those already compared: what lies before `i` matches,
    // so the first difference found is the first one.
    if (n >= 16 && i < n) {
        const unsigned same = same16(n - 16);
        return same == 0xFFFF ? n : n - 16 + size_t(std::countr_zero(~same));
    }
#endif
    for (; i + 8 <= n; i += 8) {
        quint64 x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (const quint64 diff = x ^ y) {
            if constexpr (std::endian::native == std::endian::little)
                return i + size_t(std::countr_zero(diff)) / 8;
            else
                return i + size_t(std::countl_zero(diff)) / 8;
        }
    }
    while (i < n && a[i] == b[i])
        ++i;
    return i;
}
