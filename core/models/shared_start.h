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
    auto equal16 = [a, b](size_t at) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + at));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + at));
        return _mm_cmpeq_epi8(x, y);
    };
    auto mask = [](__m128i equal) { return quint64(unsigned(_mm_movemask_epi8(equal))); };
    // Sixty-four bytes a step, their four comparisons folded into one test: these texts share
    // most of their length. Only the step that differs is looked at sixteen bytes by sixteen.
    for (; i + 64 <= n; i += 64) {
        const __m128i e0 = equal16(i), e1 = equal16(i + 16), e2 = equal16(i + 32), e3 = equal16(i + 48);
        if (mask(_mm_and_si128(_mm_and_si128(e0, e1), _mm_and_si128(e2, e3))) != 0xFFFF) {
            const quint64 same = mask(e0) | mask(e1) << 16 | mask(e2) << 32 | mask(e3) << 48;
            return i + size_t(std::countr_zero(~same));
        }
    }
    if (i + 32 <= n) {
        const __m128i e0 = equal16(i), e1 = equal16(i + 16);
        if (mask(_mm_and_si128(e0, e1)) != 0xFFFF)
            return i + size_t(std::countr_zero(~(mask(e0) | mask(e1) << 16)));
        i += 32;
    }
    if (i + 16 <= n) {
        const quint64 same = mask(equal16(i));
        if (same != 0xFFFF) return i + size_t(std::countr_zero(~same));
        i += 16;
    }
    // The last sixteen bytes, overlapping those already compared: what lies before `i` matches,
    // so the first difference found is the first one.
    if (n >= 16 && i < n) {
        const quint64 same = mask(equal16(n - 16));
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
