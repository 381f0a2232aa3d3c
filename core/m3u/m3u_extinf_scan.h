#pragma once

#include "core/m3u/m3u_parser.h"

#include <QByteArrayView>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Reads the attribute part of an #EXTINF line. Two things spare it reading bytes again:
// - The search for the title separator keeps the quotes of every 64 bytes as bit masks, and the
//   closing quote of every attribute value is found in the masks (lines with per-channel catch-up
//   templates hold long quoted values).
// - Providers write every line of a list with the same attributes in the same order: the bytes
//   between one value and the next (` tvg-name="`) are remembered, and where the next line holds
//   the very same bytes at that point, the search for "=" and the name, and the name's lookup,
//   are skipped. The same bytes give the same match, so this is only a shortcut.
// Gives exactly what M3uParser::titleSeparator, durationLength and forEachAttribute give
// together; lines longer than the masks hold go through those.
class M3uExtInfScan {
public:
    // Bytes that must be readable after a scanned text (their values do not matter): the last
    // 64 bytes are read whole, and a remembered stretch is compared in whole words.
    static constexpr qsizetype kPadding = 64;

    // For every attribute of the line's attribute part (after the duration, before the title
    // separator) calls visit(classify(name), value); classify gives an int for a name and must
    // give the same for the same bytes, as its answer may be remembered. Returns the title
    // separator, -1 without one.
    template <typename Classify, typename Visit>
    qsizetype scan(QByteArrayView text, Classify&& classify, Visit&& visit);

private:
    // The bytes from the end of one match (or the duration) to its value's opening quote, and
    // the class of the name within them.
    struct Gap {
        static constexpr qsizetype kMaxBytes = 24;
        std::array<quint64, 3> bytes{};
        std::array<quint64, 3> mask{}; // the bytes of each word that belong to the gap
        qsizetype length = 0;          // 0: none remembered
        int kind = 0;

        bool matches(const char* at) const;
        void remember(const char* at, qsizetype gapLength, int nameKind);
    };

    // The first set bit at or after `from` and before `limit`, or -1.
    static qsizetype nextBit(const quint64* masks, qsizetype from, qsizetype limit);

    static constexpr qsizetype kMaxBlocks = 32;
    static constexpr size_t kMaxGaps = 16;
    std::array<quint64, kMaxBlocks> m_quotes{};
    std::array<Gap, kMaxGaps> m_gaps{}; // of the attributes in their order on the line
};

inline bool M3uExtInfScan::Gap::matches(const char* at) const
{
    quint64 w0, w1, w2;
    std::memcpy(&w0, at, 8);
    std::memcpy(&w1, at + 8, 8);
    std::memcpy(&w2, at + 16, 8);
    return (((w0 ^ bytes[0]) & mask[0]) | ((w1 ^ bytes[1]) & mask[1]) | ((w2 ^ bytes[2]) & mask[2])) == 0;
}

inline void M3uExtInfScan::Gap::remember(const char* at, qsizetype gapLength, int nameKind)
{
    if (gapLength > kMaxBytes) {
        length = 0;
        return;
    }
    std::array<char, kMaxBytes> copy{};
    std::memcpy(copy.data(), at, size_t(gapLength));
    std::memcpy(bytes.data(), copy.data(), kMaxBytes);
    for (size_t word = 0; word < 3; ++word) {
        const qsizetype inWord = std::clamp<qsizetype>(gapLength - qsizetype(word) * 8, 0, 8);
        mask[word] = inWord == 8 ? ~quint64(0) : (quint64(1) << (8 * inWord)) - 1;
    }
    length = gapLength;
    kind = nameKind;
}

inline qsizetype M3uExtInfScan::nextBit(const quint64* masks, qsizetype from, qsizetype limit)
{
    if (from >= limit) return -1;
    qsizetype block = from >> 6;
    const qsizetype lastBlock = (limit - 1) >> 6;
    quint64 bits = masks[block] & (~quint64(0) << (from & 63));
    while (!bits) {
        if (++block > lastBlock) return -1;
        bits = masks[block];
    }
    const qsizetype at = block * 64 + std::countr_zero(bits);
    return at < limit ? at : -1;
}

template <typename Classify, typename Visit>
qsizetype M3uExtInfScan::scan(QByteArrayView text, Classify&& classify, Visit&& visit)
{
    const char* const p = text.data();
    const qsizetype size = text.size();
    const qsizetype blocks = (size + 63) / 64;
#ifdef __SSE2__
    const bool useMasks = blocks > 0 && blocks <= kMaxBlocks;
#else
    const bool useMasks = false;
#endif
    if (!useMasks) {
        const qsizetype separator = M3uParser::titleSeparator(text);
        const QByteArrayView part = separator < 0 ? text : text.first(separator);
        M3uParser::forEachAttribute(part.sliced(M3uParser::durationLength(part)),
                                    [&](QByteArrayView name, QByteArrayView value) { visit(classify(name), value); });
        return separator;
    }
#ifdef __SSE2__
    // As titleSeparator: a prefix XOR of the quote bits tells, for every comma, whether an odd
    // number of quotes stands before it. The masks end with the separator's block: the attributes
    // lie before it.
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i comma = _mm_set1_epi8(',');
    auto bits = [](__m128i bytes, __m128i c) { return quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, c)))); };
    quint64 quotesBefore = 0; // the XOR of the blocks before: its bit parity is theirs
    qsizetype separator = -1;
    qsizetype lastComma = -1;
    // One block; true at the separator. `keep`: the bits of the text (all but in the last block).
    auto step = [&](qsizetype block, quint64 keep) __attribute__((always_inline)) {
        const auto* at = reinterpret_cast<const __m128i*>(p + block * 64);
        const __m128i b0 = _mm_loadu_si128(at), b1 = _mm_loadu_si128(at + 1), b2 = _mm_loadu_si128(at + 2),
                      b3 = _mm_loadu_si128(at + 3);
        const quint64 quotes =
            (bits(b0, quote) | bits(b1, quote) << 16 | bits(b2, quote) << 32 | bits(b3, quote) << 48) & keep;
        m_quotes[size_t(block)] = quotes;
        const __m128i anyComma = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b0, comma), _mm_cmpeq_epi8(b1, comma)),
                                              _mm_or_si128(_mm_cmpeq_epi8(b2, comma), _mm_cmpeq_epi8(b3, comma)));
        if (_mm_movemask_epi8(anyComma)) {
            const quint64 commas =
                (bits(b0, comma) | bits(b1, comma) << 16 | bits(b2, comma) << 32 | bits(b3, comma) << 48) & keep;
            quint64 inside = M3uParser::insideQuotes(quotes);
            if (std::popcount(quotesBefore) & 1) inside = ~inside;
            if (const quint64 outside = commas & ~inside) {
                separator = block * 64 + std::countr_zero(outside);
                return true;
            }
            if (commas) lastComma = block * 64 + 63 - std::countl_zero(commas);
        }
        quotesBefore ^= quotes;
        return false;
    };
    // Whole blocks need no mask of the text's bits: most lines end in a part of one.
    const qsizetype wholeBlocks = size / 64;
    qsizetype block = 0;
    bool found = false;
    while (!found && block < wholeBlocks)
        found = step(block++, ~quint64(0));
    if (!found && block < blocks) step(block, (quint64(1) << (size - block * 64)) - 1);
    if (separator < 0) separator = lastComma;

    // As forEachAttribute, each closing quote taken from the masks. Every search for a match
    // starts where the last one ended (`from`), so the bytes from there to the opening quote
    // alone decide the match.
    const qsizetype end = separator < 0 ? size : separator;
    const qsizetype start = M3uParser::durationLength(text.first(end));
    qsizetype from = start;
    size_t slot = 0; // the attribute's place on the line
    while (from < end) {
        qsizetype eq = -1;
        int kind = 0;
        const Gap* gap = slot < kMaxGaps ? &m_gaps[slot] : nullptr;
        if (gap && gap->length && from + gap->length <= end && gap->matches(p + from)) {
            eq = from + gap->length - 2;
            kind = gap->kind;
        } else {
            qsizetype pos = from;
            qsizetype nameStart = -1;
            while (pos < end) {
                const qsizetype found = M3uParser::findByte(p, pos, end, '=');
                if (found < 0) break;
                pos = found + 1;
                if (found + 1 >= end || p[found + 1] != '"') continue;
                nameStart = M3uParser::nameStartBefore(p, from, found);
                if (nameStart == found) continue;
                eq = found;
                break;
            }
            if (eq < 0) break;
            kind = classify(text.sliced(nameStart, eq - nameStart));
            if (gap) m_gaps[slot].remember(p + from, eq + 2 - from, kind);
        }
        const qsizetype close = nextBit(m_quotes.data(), eq + 2, end);
        // Without a closing quote no later match can exist either.
        if (close < 0) break;
        visit(kind, text.sliced(eq + 2, close - eq - 2));
        from = close + 1;
        ++slot;
    }
    return separator;
#else
    return -1; // not reached: without SSE2 there are no masks
#endif
}
