#pragma once

#include <QByteArrayView>
#include <QMap>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <optional>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

// Routines shared by the M3U layers. They work on the UTF-8 bytes of a line and decode only
// the pieces that are kept: every character they look at (quotes, commas, "=", digits, white
// space) is recognised by its whole encoding, and a line feed or an ASCII byte never sits
// inside a multi-byte sequence, so each result equals the one on the decoded text.
class M3uParser {
public:
    // Calls visit(name, value) for every key="value" match from left to right: a name of
    // ASCII letters, digits, "_", "." and "-", then =" and a value up to the next quote. Text
    // between matches is skipped. The value is given as written (not trimmed).
    template <typename Visit> static void forEachAttribute(QByteArrayView text, Visit&& visit);

    // The attributes of a text, names lower-cased; a repeated name keeps its later value.
    static QMap<QString, QString> parseAttributes(QByteArrayView text);

    // The guide URLs of a header: "url-tvg", else "x-tvg-url", split at commas, trimmed,
    // empty pieces dropped.
    static QStringList epgUrls(const QMap<QString, QString>& header);

    // The bytes without white space (and U+FEFF) at both ends.
    static QByteArrayView trimmed(QByteArrayView text)
    {
        // Inline for the usual case, called several times per line: both ends plain ASCII.
        const auto* p = reinterpret_cast<const uchar*>(text.data());
        if (text.isEmpty() ||
            (p[0] > 0x20 && p[0] < 0x80 && p[text.size() - 1] > 0x20 && p[text.size() - 1] < 0x80))
            return text;
        return trimmedEnds(text);
    }

    // Length of the duration at the start of an #EXTINF attribute part (optional white space,
    // optional minus, digits, optional decimals); 0 when there is none.
    static qsizetype durationLength(QByteArrayView text);

    // Index of the comma that ends the attributes of an #EXTINF line: the first one outside
    // double quotes, else the last one; -1 without a comma.
    static qsizetype titleSeparator(QByteArrayView text);

    // A whole number: white space around, an optional sign, decimal digits or "0x" and
    // hexadecimal digits, within 64 bits. Nothing when the text is anything else.
    static std::optional<qint64> parseWholeNumber(QByteArrayView text)
    {
        // Inline for what lists nearly always hold, a channel number or a count of days: up to
        // four plain digits.
        const auto* p = reinterpret_cast<const uchar*>(text.data());
        const qsizetype size = text.size();
        if (size >= 1 && size <= 4) {
            qint64 value = 0;
            qsizetype i = 0;
            for (; i < size && p[i] >= '0' && p[i] <= '9'; ++i)
                value = value * 10 + (p[i] - '0');
            if (i == size) return value;
        }
        return parseWholeNumberSlowly(text);
    }

    // True when the bytes are a name character of an attribute. A table: every name of every
    // #EXTINF line is scanned byte by byte, and one load beats six range checks.
    static constexpr bool isNameByte(uchar c) { return kNameBytes[c]; }

    // The index of the first `c` at or after `from`, or -1. Inline: the distances searched in a
    // line are short, where a library call costs more than the search.
    static qsizetype findByte(const char* data, qsizetype from, qsizetype size, char c);

    // Where the run of name bytes that ends at `end` starts, not before `from`.
    static qsizetype nameStartBefore(const char* data, qsizetype from, qsizetype end);

    // Given the quotes of 64 bytes as bits, the bytes that lie between an opening quote and its
    // closing one (the opening quote included), counted from the block's start.
    static constexpr quint64 insideQuotes(quint64 quotes)
    {
        quotes ^= quotes << 1;
        quotes ^= quotes << 2;
        quotes ^= quotes << 4;
        quotes ^= quotes << 8;
        quotes ^= quotes << 16;
        quotes ^= quotes << 32;
        return quotes;
    }

private:
    static QByteArrayView trimmedEnds(QByteArrayView text);
    static std::optional<qint64> parseWholeNumberSlowly(QByteArrayView text);

    static constexpr std::array<bool, 256> kNameBytes = [] {
        std::array<bool, 256> table{};
        for (int c = 0; c < 256; ++c)
            table[size_t(c)] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                               c == '_' || c == '.' || c == '-';
        return table;
    }();
};

inline qsizetype M3uParser::findByte(const char* data, qsizetype from, qsizetype size, char c)
{
#ifdef __SSE2__
    const __m128i needle = _mm_set1_epi8(c);
    for (; from + 16 <= size; from += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + from));
        if (const unsigned hits = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, needle))))
            return from + std::countr_zero(hits);
    }
#endif
    for (; from < size; ++from) {
        if (data[from] == c) return from;
    }
    return -1;
}

inline qsizetype M3uParser::nameStartBefore(const char* data, qsizetype from, qsizetype end)
{
    qsizetype start = end;
#ifdef __SSE2__
    // The sixteen bytes before classified at once: names are shorter, so one block nearly always
    // holds the whole run.
    auto inRange = [](__m128i bytes, char low, char span) {
        const __m128i offset = _mm_sub_epi8(bytes, _mm_set1_epi8(low));
        return _mm_cmpeq_epi8(_mm_min_epu8(offset, _mm_set1_epi8(span)), offset);
    };
    while (start > from && start >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + start - 16));
        const __m128i letters = inRange(_mm_or_si128(bytes, _mm_set1_epi8(0x20)), 'a', 'z' - 'a');
        const __m128i digits = inRange(bytes, '0', '9' - '0');
        const __m128i marks = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('_')),
                                                        _mm_cmpeq_epi8(bytes, _mm_set1_epi8('.'))),
                                           _mm_cmpeq_epi8(bytes, _mm_set1_epi8('-')));
        const auto names = quint16(_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(letters, digits), marks)));
        // Bit i is the byte at start - 16 + i: the run is the ones at the top.
        const int run = std::countl_one(names);
        start -= run;
        if (run < 16) return std::max(start, from);
    }
#endif
    while (start > from && isNameByte(uchar(data[start - 1])))
        --start;
    return std::max(start, from);
}

template <typename Visit> void M3uParser::forEachAttribute(QByteArrayView text, Visit&& visit)
{
    const char* const data = text.data();
    const qsizetype size = text.size();
    qsizetype from = 0; // a match may not begin before the end of the previous one
    qsizetype pos = 0;
    while (pos < size) {
        const qsizetype eq = findByte(data, pos, size, '=');
        if (eq < 0) return;
        pos = eq + 1;
        if (eq + 1 >= size || data[eq + 1] != '"') continue;
        qsizetype nameStart = nameStartBefore(data, from, eq);
        if (nameStart == eq) continue;
        const qsizetype end = findByte(data, eq + 2, size, '"');
        // Without a closing quote no later match can exist either.
        if (end < 0) return;
        visit(text.sliced(nameStart, eq - nameStart), text.sliced(eq + 2, end - eq - 2));
        from = pos = end + 1;
    }
}
