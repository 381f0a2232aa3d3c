/*
 * Finds white space, the duration, the title comma, whole numbers and attributes in the UTF-8
 * bytes of playlist lines. The byte scanners keep no state and answer with lengths, indexes or
 * views into the caller's buffer, so a returned view lives no longer than the bytes passed in. An
 * #EXTINF text is first cut at titleSeparator, durationLength then gives the bytes to skip in the
 * front part, and forEachAttribute reads the rest. M3uExtInfScan finds commas and quotes with its
 * own masks, so a change to those rules must be made in both places.
 */
#include "core/m3u/m3u_parser.h"

#include "core/util/utf8_decoder.h"

#include "core/models/text_rules.h"

#include <bit>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Length of the white-space character whose encoding starts at p (at most `left` bytes are
// readable), or 0. `withNel` decides whether U+0085 counts: trimming removes it, the "\s"
// class of the duration does not.
qsizetype spaceLength(const uchar* p, qsizetype left, bool withNel)
{
    // Read without a check: the caller must have at least one byte left. Each further byte is read
    // only once `left` allows it, so a character cut off by the end counts as no white space.
    const uchar c = p[0];
    if (c < 0x80) return (c == 0x20 || (c >= 0x09 && c <= 0x0D)) ? 1 : 0;
    if (left < 2) return 0;
    if (c == 0xC2) return (p[1] == 0xA0 || (withNel && p[1] == 0x85)) ? 2 : 0;
    if (left < 3) return 0;
    switch (c) {
    case 0xE1: // U+1680
        return (p[1] == 0x9A && p[2] == 0x80) ? 3 : 0;
    case 0xE2: // U+2000..U+200A, U+2028, U+2029, U+202F, U+205F
        // U+2003 is E2 80 83 and matches the range; U+200B is E2 80 8B, one past its end, and is
        // kept as text.
        if (p[1] == 0x80)
            return ((p[2] >= 0x80 && p[2] <= 0x8A) || p[2] == 0xA8 || p[2] == 0xA9 || p[2] == 0xAF) ? 3 : 0;
        return (p[1] == 0x81 && p[2] == 0x9F) ? 3 : 0;
    case 0xE3: // U+3000
        return (p[1] == 0x80 && p[2] == 0x80) ? 3 : 0;
    case 0xEF: // U+FEFF
        return (p[1] == 0xBB && p[2] == 0xBF) ? 3 : 0;
    default:
        return 0;
    }
}

// Length of the white-space character that ends at p + left, or 0. A lead byte can never be
// taken for a continuation byte, so a match here is a whole character of the decoded text.
qsizetype spaceLengthBefore(const uchar* begin, qsizetype left)
{
    const uchar* end = begin + left;
    const uchar c = end[-1];
    if (c < 0x80) return (c == 0x20 || (c >= 0x09 && c <= 0x0D)) ? 1 : 0;
    if (left >= 2 && end[-2] == 0xC2) return spaceLength(end - 2, 2, true);
    // The length must be exactly 3: in the bytes 20 C3 A9 a space is found at end - 3, but it ends
    // before the last character, which is not white space.
    if (left >= 3) return spaceLength(end - 3, 3, true) == 3 ? 3 : 0;
    return 0;
}

bool isDigit(uchar c)
{
    return c >= '0' && c <= '9';
}

int m3uHexValue(uchar c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

QByteArrayView M3uParser::trimmedEnds(QByteArrayView text)
{
    const auto* p = reinterpret_cast<const uchar*>(text.data());
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end) {
        const qsizetype n = spaceLength(p + begin, end - begin, true);
        if (!n) break;
        begin += n;
    }
    // Measured from `begin`, so this loop cannot run back over what the first one removed; a text
    // of white space alone ends as an empty view.
    while (end > begin) {
        const qsizetype n = spaceLengthBefore(p + begin, end - begin);
        if (!n) break;
        end -= n;
    }
    return text.sliced(begin, end - begin);
}

qsizetype M3uParser::durationLength(QByteArrayView text)
{
    const auto* p = reinterpret_cast<const uchar*>(text.data());
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const qsizetype n = spaceLength(p + i, size - i, false);
        if (!n) break;
        i += n;
    }
    if (i < size && p[i] == '-') ++i;
    const qsizetype digits = i;
    while (i < size && isDigit(p[i]))
        ++i;
    // White space or a minus without digits is no duration, so nothing at all is skipped then.
    if (i == digits) return 0;
    // The point counts only with a digit behind it: "12.5" gives 4, "12." gives 2.
    if (i + 1 < size && p[i] == '.' && isDigit(p[i + 1])) {
        i += 2;
        while (i < size && isDigit(p[i]))
            ++i;
    }
    return i;
}

// Tracks in `quoted` whether an odd number of quotes came before `i`, and in `last` the latest
// comma, while three loops of shrinking step share both. For `-1 group-title="A, B",News` the
// comma at 17 is inside quotes and the one at 21 is returned. Without the closing quote each comma
// is inside, and the last one, at 20, is the answer.
qsizetype M3uParser::titleSeparator(QByteArrayView text)
{
    const char* const p = text.data();
    const qsizetype size = text.size();
    bool quoted = false;
    qsizetype last = -1;
    qsizetype i = 0;
#ifdef __SSE2__
    // Sixteen bytes at a time, in fours while they last: a prefix XOR of the quote bits tells,
    // for every comma, whether an odd number of quotes stands before it. Attribute parts hold
    // few commas, so a block of 64 bytes is mostly settled by its quote parity alone.
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i comma = _mm_set1_epi8(',');
    auto load = [p](qsizetype at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at)); };
    auto bits = [](__m128i bytes, __m128i c) { return quint64(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, c)))); };
    for (; i + 64 <= size; i += 64) {
        const __m128i b0 = load(i), b1 = load(i + 16), b2 = load(i + 32), b3 = load(i + 48);
        const quint64 quotes = bits(b0, quote) | bits(b1, quote) << 16 | bits(b2, quote) << 32 | bits(b3, quote) << 48;
        const __m128i anyComma = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b0, comma), _mm_cmpeq_epi8(b1, comma)),
                                              _mm_or_si128(_mm_cmpeq_epi8(b2, comma), _mm_cmpeq_epi8(b3, comma)));
        if (_mm_movemask_epi8(anyComma)) {
            const quint64 commas =
                bits(b0, comma) | bits(b1, comma) << 16 | bits(b2, comma) << 32 | bits(b3, comma) << 48;
            // The mask starts from zero at every block, so it is inverted when a quote opened in
            // an earlier block is still open.
            quint64 inside = insideQuotes(quotes);
            if (quoted) inside = ~inside;
            if (const quint64 outside = commas & ~inside) return i + std::countr_zero(outside);
            // With the highest comma at bit 5, countl_zero gives 58 and 63 - 58 is 5 again. The
            // value is only defined this way because `commas` is not zero here.
            last = i + 63 - std::countl_zero(commas);
        }
        if (std::popcount(quotes) & 1) quoted = !quoted;
    }
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const unsigned quotes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)));
        const unsigned commas = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, comma)));
        if (commas) {
            unsigned inside = quotes;
            inside ^= inside << 1;
            inside ^= inside << 2;
            inside ^= inside << 4;
            inside ^= inside << 8;
            if (quoted) inside = ~inside;
            if (const unsigned outside = commas & ~inside & 0xFFFF) return i + std::countr_zero(outside);
            // The sixteen bits sit in a 32-bit word, hence 31: a highest comma at bit 3 has 28
            // zeros above it.
            last = i + 31 - std::countl_zero(commas);
        }
        if (std::popcount(quotes) & 1) quoted = !quoted;
    }
#endif
    // Takes the last bytes that fill no block of sixteen, or the whole text without SSE2, going on
    // from the same state.
    for (; i < size; ++i) {
        const char c = p[i];
        if (c == '"') {
            quoted = !quoted;
        } else if (c == ',') {
            if (!quoted) return i;
            last = i;
        }
    }
    return last;
}

std::optional<qint64> M3uParser::parseWholeNumberSlowly(QByteArrayView text)
{
    text = trimmed(text);
    const auto* p = reinterpret_cast<const uchar*>(text.data());
    const qsizetype size = text.size();
    qsizetype i = 0;
    bool negative = false;
    if (i < size && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
    // The negative side reaches one further: 2^63 against 2^63 - 1.
    const quint64 limit = negative ? quint64(1) << 63 : (quint64(1) << 63) - 1;
    quint64 value = 0;
    // At least one digit must follow the prefix. A bare "0x" goes to the decimal branch and fails
    // there at the "x", as "0X10" does.
    if (size - i > 2 && p[i] == '0' && p[i + 1] == 'x') {
        for (i += 2; i < size; ++i) {
            const int digit = m3uHexValue(p[i]);
            if (digit < 0 || value > (limit - quint64(digit)) / 16) return std::nullopt;
            value = value * 16 + quint64(digit);
        }
    } else {
        if (i == size) return std::nullopt;
        for (; i < size; ++i) {
            if (!isDigit(p[i])) return std::nullopt;
            const quint64 digit = p[i] - '0';
            // Tested before multiplying, so `value` never passes the limit. For a positive number,
            // 922337203685477580 followed by 7 still fits, while followed by 8 the bound drops to
            // 922337203685477579 and the text is refused.
            if (value > (limit - digit) / 10) return std::nullopt;
            value = value * 10 + digit;
        }
    }
    // Two's complement: -(2^63) comes out right through the unsigned negation.
    return negative ? qint64(~value + 1) : qint64(value);
}

QMap<QString, QString> M3uParser::parseAttributes(QByteArrayView text)
{
    QMap<QString, QString> attributes;
    Utf8Decoder decoder;
    forEachAttribute(text, [&](QByteArrayView name, QByteArrayView value) {
        // A name holds ASCII bytes only, so Latin-1 reads it correctly; the value may hold any
        // text and needs the UTF-8 decoder.
        attributes.insert(lowerCased(QString::fromLatin1(name)), decoder.decode(value));
    });
    return attributes;
}

QStringList M3uParser::epgUrls(const QMap<QString, QString>& header)
{
    // Looked up in lower case, as parseAttributes stores names. The second key is tried only when
    // the first is absent, not when its value yields no URL.
    auto it = header.constFind(QStringLiteral("url-tvg"));
    if (it == header.cend()) it = header.constFind(QStringLiteral("x-tvg-url"));
    if (it == header.cend()) return {};
    QStringList urls;
    for (QStringView piece : QStringView(*it).tokenize(u',')) {
        piece = trimText(piece);
        if (!piece.isEmpty()) urls.append(piece.toString());
    }
    return urls;
}
