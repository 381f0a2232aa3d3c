/*
 * Reads JSON by pulling tokens from a window of text, where m_p is the next unread byte and m_end
 * the end of what has arrived. When a token runs into m_end, fill() moves the unread bytes to the
 * front, or to a larger buffer, and appends more from the source, checking the UTF-8 as it comes.
 * Since fill() moves the text, the token readers keep offsets from m_p across it, not pointers,
 * and advance m_p only when the token is complete. m_first holds one flag per open container and
 * drives the comma rules in nextKey() and nextElement().
 */
#include "json_stream_reader.h"

#include "core/epg/utf8_code_point.h"

#include <simdjson.h>

#include <algorithm>
#include <cstring>
#include <limits>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Bytes behind the window's end that wide loads may read (never used as text).
constexpr size_t jsonStreamPadding = 64;

bool jsonStreamIsSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

bool jsonStreamIsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Deliberately loose: it only finds where a number token stops, and readNumber() judges the
// grammar. "1-2" is gathered as one token and then rejected.
bool jsonStreamIsNumberChar(char c)
{
    return jsonStreamIsDigit(c) || c == '-' || c == '+' || c == '.' || c == 'e' || c == 'E';
}

// Gives 0 for bytes that cannot start a multi-byte character, among them C0, C1 and F5 upwards, so
// checkUtf8() does not hold them back and the validator rejects them at once.
size_t jsonStreamSequenceLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

int jsonStreamHexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

size_t JsonMemorySource::read(char* out, size_t room)
{
    const size_t n = std::min(room, m_rest.size());
    // A view of a null array has no data pointer, which memcpy may not be given even for nothing.
    if (n == 0) return 0;
    std::memcpy(out, m_rest.data(), n);
    m_rest.remove_prefix(n);
    return n;
}

JsonStreamReader::JsonStreamReader(JsonByteSource& source) : m_source(source)
{
    // Twice the source's minimum, so up to half the window can be unread before fill() has to grow
    // it. The three pointers start equal, which makes the first read call fill().
    m_capacity = 2 * std::max<size_t>(source.minimumRoom(), 4096);
    m_buffer.reset(new char[m_capacity + jsonStreamPadding]());
    m_p = m_end = m_checked = m_buffer.get();
}

JsonStreamReader::~JsonStreamReader() = default;

void JsonStreamReader::fail(const char* what) const
{
    throw JsonSyntaxError(what);
}

// Brings in more text; false once the source has ended. Even a false return may have moved the
// window, so pointers into it taken before the call are stale, while offsets from m_p still hold.
bool JsonStreamReader::fill()
{
    if (m_atEnd) return false;
    const size_t pending = size_t(m_end - m_p);
    const size_t checkedAhead = size_t(m_checked - m_p);
    const size_t want = m_source.minimumRoom();
    // The source must be offered at least its minimum room. With a minimum of 65536 the window
    // starts at 131072; 70000 unread bytes leave 61072, too few, so it grows to max(262144,
    // 135536) = 262144.
    if (m_capacity - pending < want) {
        // A value longer than the window: it grows to hold it whole.
        const size_t capacity = std::max(m_capacity * 2, pending + want);
        // The trailing () zeroes the buffer, so wide loads past m_end read initialized bytes. The
        // unread bytes must be copied before m_buffer is replaced, as that frees the memory m_p
        // points into.
        std::unique_ptr<char[]> grown(new char[capacity + jsonStreamPadding]());
        std::memcpy(grown.get(), m_p, pending);
        m_buffer = std::move(grown);
        m_capacity = capacity;
    } else if (m_p != m_buffer.get() && pending) {
        std::memmove(m_buffer.get(), m_p, pending);
    }
    m_p = m_buffer.get();
    m_end = m_p + pending;
    m_checked = m_p + checkedAhead;
    const size_t got = m_source.read(m_buffer.get() + pending, m_capacity - pending);
    if (got == 0) {
        m_atEnd = true;
        // Nothing more can complete a cut character now, so one at the very end fails here.
        checkUtf8(true);
        return false;
    }
    m_end += got;
    checkUtf8(false);
    return true;
}

void JsonStreamReader::checkUtf8(bool atEnd)
{
    // A character cut by the window's end is checked with the bytes that complete it.
    const char* stop = m_end;
    if (!atEnd) {
        // Looks back at most three bytes for a lead byte whose character is incomplete. If the
        // window ends in E2 82, the second byte back announces three bytes but only two are there,
        // so the check stops before E2 and resumes there after the next fill. The bytes held back
        // are 0x80 or above, where no token can end, so m_p does not pass m_checked and returned
        // text has been checked.
        for (size_t i = 1; i <= 3 && i <= size_t(m_end - m_checked); ++i) {
            const auto b = static_cast<unsigned char>(m_end[-std::ptrdiff_t(i)]);
            if (b < 0x80) break;
            if (b >= 0xC0) {
                if (jsonStreamSequenceLength(b) > i) stop = m_end - i;
                break;
            }
        }
    }
    if (stop > m_checked && !simdjson::validate_utf8(m_checked, size_t(stop - m_checked)))
        fail("the text is not valid UTF-8");
    m_checked = stop;
}

// Skips white space and returns the next byte without consuming it; callers step over it
// themselves. The end of the text is an error here, which is why finish() has a loop of its own.
char JsonStreamReader::nextSignificant()
{
    for (;;) {
        while (m_p < m_end) {
            const char c = *m_p;
            if (!jsonStreamIsSpace(c)) return c;
            ++m_p;
        }
        if (!fill()) fail("the text ends early");
    }
}

// Decides by the first byte alone and consumes only white space. A misspelt literal such as "nul"
// still gives Type::null and fails when it is read.
JsonStreamReader::Type JsonStreamReader::peek()
{
    const char c = nextSignificant();
    switch (c) {
    case '{':
        return Type::object;
    case '[':
        return Type::array;
    case '"':
        return Type::string;
    case 't':
    case 'f':
        return Type::boolean;
    case 'n':
        return Type::null;
    default:
        if (c == '-' || jsonStreamIsDigit(c)) return Type::number;
        fail("a value was expected");
    }
}

void JsonStreamReader::beginObject()
{
    if (nextSignificant() != '{') fail("an object was expected");
    // Checked before the push, so 512 open containers are accepted and the 513th fails. Arrays and
    // objects share the count.
    if (m_first.size() >= maxDepth) fail("nesting too deep");
    ++m_p;
    m_first.push_back(true);
}

bool JsonStreamReader::nextKey(std::string_view& key)
{
    char c = nextSignificant();
    // The closing brace is accepted only before a comma is consumed. In {"a":1,} the comma is
    // taken first, then '}' is found where a quote must be, and the read fails.
    if (c == '}') {
        ++m_p;
        m_first.pop_back();
        return false;
    }
    if (!m_first.back()) {
        if (c != ',') fail("a comma was expected");
        ++m_p;
        c = nextSignificant();
    }
    m_first.back() = false;
    if (c != '"') fail("a key was expected");
    // Copied because looking for the colon may call fill(), which moves the window, and reading
    // the value may overwrite m_scratch.
    m_key.assign(readString());
    if (nextSignificant() != ':') fail("a colon was expected");
    ++m_p;
    key = m_key;
    return true;
}

void JsonStreamReader::beginArray()
{
    if (nextSignificant() != '[') fail("an array was expected");
    if (m_first.size() >= maxDepth) fail("nesting too deep");
    ++m_p;
    m_first.push_back(true);
}

bool JsonStreamReader::nextElement()
{
    const char c = nextSignificant();
    if (c == ']') {
        ++m_p;
        m_first.pop_back();
        return false;
    }
    // After the comma no check is made that a value follows: for [1,] this returns true, and the
    // caller's read or skip then fails on ']'. The caller must consume exactly one value before
    // calling again.
    if (!m_first.back()) {
        if (c != ',') fail("a comma was expected");
        ++m_p;
    }
    m_first.back() = false;
    return true;
}

// The first quote, backslash or control character from m_p + from on, or the window's length.
size_t JsonStreamReader::scanString(size_t from) const
{
    const char* p = m_p + from;
    const char* const end = m_end;
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    const __m128i control = _mm_set1_epi8(0x1F);
    while (p < end) {
        // The padding behind the window makes the last load safe; hits past the end are ignored.
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // An unsigned minimum with 0x1F equals the byte itself only for 0x00 to 0x1F. A signed
        // comparison would also flag bytes from 0x80 up, which are ordinary UTF-8 text.
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, backslash)),
                                         _mm_cmpeq_epi8(_mm_min_epu8(v, control), v));
        const auto mask = unsigned(_mm_movemask_epi8(hit));
        if (mask) {
            // The mask has one bit per byte, lowest first, so the count of trailing zeros is the
            // distance to the first hit: 0b1000 gives 3.
            p += __builtin_ctz(mask);
            return size_t(std::min(p, end) - m_p);
        }
        p += 16;
    }
    return size_t(end - m_p);
#else
    for (; p < end; ++p) {
        const auto c = static_cast<unsigned char>(*p);
        if (c == '"' || c == '\\' || c < 0x20) break;
    }
    return size_t(p - m_p);
#endif
}

// Returns a view into the window, or into m_scratch if the string has an escape. `i` is the scan
// position and `segment` the start of raw text not yet copied, both as offsets from m_p, which
// stays on the opening quote so that fill() keeps the whole string.
std::string_view JsonStreamReader::readString()
{
    if (nextSignificant() != '"') fail("a string was expected");
    size_t i = 1;
    size_t segment = 1;
    bool escaped = false;
    for (;;) {
        i = scanString(i);
        // No hit in what has arrived. After a fill the scan resumes at the same offset, so the
        // earlier part is not scanned again.
        if (m_p + i >= m_end) {
            if (!fill()) fail("the text ends inside a string");
            continue;
        }
        const char c = m_p[i];
        if (c == '"') {
            if (!escaped) {
                // Nearly every text: viewed in the window, no copy.
                const std::string_view text(m_p + 1, i - 1);
                m_p += i + 1;
                return text;
            }
            m_scratch.append(m_p + segment, i - segment);
            m_p += i + 1;
            return m_scratch;
        }
        if (c != '\\') fail("a control character inside a string");
        if (!escaped) {
            m_scratch.clear();
            escaped = true;
        }
        m_scratch.append(m_p + segment, i - segment);
        while (size_t(m_end - m_p) - i < 12 && fill()) {
        }
        i = decodeEscape(i);
        segment = i;
    }
}

// Decodes the escape at m_p + at into the scratch text; the index after it.
size_t JsonStreamReader::decodeEscape(size_t at)
{
    const char* p = m_p + at;
    const size_t available = size_t(m_end - p);
    if (available < 2) fail("the text ends inside a string");
    // Reads four characters without a bounds check; the tests of `available` before each use cover
    // that.
    const auto hex4 = [&](const char* digits) {
        char32_t code = 0;
        for (int k = 0; k < 4; ++k) {
            const int digit = jsonStreamHexDigit(digits[k]);
            if (digit < 0) fail("a bad \\u escape");
            code = code * 16 + char32_t(digit);
        }
        return code;
    };
    char decoded;
    switch (p[1]) {
    case '"':
    case '\\':
    case '/':
        decoded = p[1];
        break;
    case 'b':
        decoded = '\b';
        break;
    case 'f':
        decoded = '\f';
        break;
    case 'n':
        decoded = '\n';
        break;
    case 'r':
        decoded = '\r';
        break;
    case 't':
        decoded = '\t';
        break;
    case 'u': {
        if (available < 6) fail("a bad \\u escape");
        char32_t code = hex4(p + 2);
        if (code >= 0xDC00 && code <= 0xDFFF) fail("a lone low surrogate");
        if (code < 0xD800 || code > 0xDBFF) {
            appendUtf8CodePoint(code, m_scratch);
            return at + 6;
        }
        if (available < 12 || p[6] != '\\' || p[7] != 'u') fail("a lone high surrogate");
        const char32_t low = hex4(p + 8);
        if (low < 0xDC00 || low > 0xDFFF) fail("a lone high surrogate");
        // Each half carries ten bits. For D83D DE00: 0x3D shifted by 10 is 0xF400, the low part is
        // 0x200, and 0x10000 + 0xF400 + 0x200 = 0x1F600.
        appendUtf8CodePoint(0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00), m_scratch);
        return at + 12;
    }
    default:
        fail("an unknown escape");
    }
    m_scratch.push_back(decoded);
    return at + 2;
}

// Reads an integer's value; for a fraction or an exponent it checks the grammar and returns with
// isInteger false and value 0.
JsonStreamReader::Number JsonStreamReader::readNumber()
{
    const char first = nextSignificant();
    if (first != '-' && !jsonStreamIsDigit(first)) fail("a number was expected");
    {
        // The usual number, an integer of at most nineteen digits (which always fit) ending inside
        // the window, is read in one pass; anything else takes the whole way below.
        const char* p = m_p;
        const bool negative = *p == '-';
        if (negative) ++p;
        const char* const digits = p;
        std::uint64_t magnitude = 0;
        while (p < m_end && jsonStreamIsDigit(*p)) {
            // May wrap on a very long run of digits, which is well defined for unsigned; the limit
            // on count below then discards the result.
            magnitude = magnitude * 10 + std::uint64_t(*p - '0');
            ++p;
        }
        const ptrdiff_t count = p - digits;
        // A number that touches m_end may go on in the next piece, so it is left to the slow path.
        // So are "12.5", for the '.', and "007", for its leading zero.
        if (p < m_end && !jsonStreamIsNumberChar(*p) && count >= 1 && count <= 19 &&
            (*digits != '0' || count == 1)) {
            m_p = p;
            Number result;
            result.isInteger = true;
            // The negative range reaches one further. For -9223372036854775808 the magnitude is
            // 2^63, within the raised limit, and subtracting it from zero as unsigned avoids a
            // signed overflow.
            const auto limit = std::uint64_t(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
            if (magnitude > limit)
                result.outOfRange = true;
            else
                result.value = negative ? std::int64_t(std::uint64_t(0) - magnitude) : std::int64_t(magnitude);
            return result;
        }
    }
    // The whole token in the window.
    size_t n = 0;
    // Gathers the token by its offset `n`, because fill() may move it. A number may also end the
    // whole text, in which case fill() returns false and the token stands as it is.
    for (;;) {
        while (m_p + n < m_end && jsonStreamIsNumberChar(m_p[n]))
            ++n;
        if (m_p + n < m_end || !fill()) break;
    }
    const char* p = m_p;
    const char* const end = m_p + n;
    const bool negative = *p == '-';
    if (negative) ++p;
    if (p == end || !jsonStreamIsDigit(*p)) fail("a bad number");
    std::uint64_t magnitude = 0;
    bool overflow = false;
    if (*p == '0') {
        ++p;
        if (p < end && jsonStreamIsDigit(*p)) fail("a number with a leading zero");
    } else {
        for (; p < end && jsonStreamIsDigit(*p); ++p) {
            const auto digit = std::uint64_t(*p - '0');
            // Tests before multiplying. After 1844674407370955161 a digit 5 still fits in 64 bits
            // and a 6 does not. Later digits are still walked, so the grammar is checked to the
            // end, and the flag stays set.
            if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10)
                overflow = true;
            else
                magnitude = magnitude * 10 + digit;
        }
    }
    bool integer = true;
    if (p < end && *p == '.') {
        ++p;
        if (p == end || !jsonStreamIsDigit(*p)) fail("a bad fraction");
        while (p < end && jsonStreamIsDigit(*p))
            ++p;
        integer = false;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-')) ++p;
        if (p == end || !jsonStreamIsDigit(*p)) fail("a bad exponent");
        while (p < end && jsonStreamIsDigit(*p))
            ++p;
        integer = false;
    }
    // Leftover characters mean the token broke the grammar, as in "1.2.3" or "1-2".
    if (p != end) fail("a bad number");
    m_p = end;
    Number result;
    if (!integer) return result;
    result.isInteger = true;
    const auto limit = std::uint64_t(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
    if (overflow || magnitude > limit) {
        result.outOfRange = true;
        return result;
    }
    result.value = negative ? std::int64_t(std::uint64_t(0) - magnitude) : std::int64_t(magnitude);
    return result;
}

void JsonStreamReader::expectLiteral(std::string_view word)
{
    while (size_t(m_end - m_p) < word.size())
        if (!fill()) fail("the text ends early");
    // Only the word itself is compared. In "truex" the x is left over and fails in the next call,
    // which wants a comma, a closing bracket or the end.
    if (std::string_view(m_p, word.size()) != word) fail("a bad literal");
    m_p += word.size();
}

bool JsonStreamReader::readBoolean()
{
    const char c = nextSignificant();
    if (c == 't') {
        expectLiteral("true");
        return true;
    }
    if (c != 'f') fail("a boolean was expected");
    expectLiteral("false");
    return false;
}

void JsonStreamReader::readNull()
{
    if (nextSignificant() != 'n') fail("null was expected");
    expectLiteral("null");
}

// Goes through the same readers as a wanted value, so malformed text inside a skipped part still
// fails.
void JsonStreamReader::skip()
{
    // Depth is bounded by beginObject/beginArray, so the recursion is too.
    switch (peek()) {
    case Type::object: {
        beginObject();
        std::string_view key;
        while (nextKey(key))
            skip();
        break;
    }
    case Type::array:
        beginArray();
        while (nextElement())
            skip();
        break;
    case Type::string:
        readString();
        break;
    case Type::number:
        readNumber();
        break;
    case Type::boolean:
        readBoolean();
        break;
    case Type::null:
        readNull();
        break;
    }
}

void JsonStreamReader::finish()
{
    for (;;) {
        while (m_p < m_end && jsonStreamIsSpace(*m_p))
            ++m_p;
        if (m_p < m_end) fail("text after the value");
        // Reads until the source gives 0, so the final UTF-8 check, and a failure the source
        // raises only at its end, come out here. A caller that leaves out finish() misses both.
        if (!fill()) return;
    }
}
