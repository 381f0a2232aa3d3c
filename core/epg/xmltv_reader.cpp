/*
 * Reads an XMLTV document pushed in chunks and passes its channel and programme elements to a
 * builder. feed checks the UTF-8, completes a token cut by the last chunk in m_buf, and runs
 * process, which walks m_in and sends each token to text, markup, skimming or long-token handling.
 * openElement and closeElement keep m_stack and decide what is collected; finishSelected delivers
 * it. A token that is not complete waits at m_pos for more bytes. finish comes last, since only
 * there is a cut document an error. m_in is a view, to be set again whenever m_buf changes.
 */
#include "xmltv_reader.h"

#include "core/epg/xml_text.h"
#include "core/epg/xmltv_time.h"
#include "core/util/same_bytes.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// A text run with no "<" in sight is passed on once it is this long. It is also the margin above
// maxElementBytes past which an unfinished token is no longer held.
constexpr size_t textPassLength = 64 * 1024;
// The least of a new chunk joined to a token the last one cut.
constexpr size_t carryStep = 4096;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

constexpr bool isNameStart(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

constexpr bool isNameChar(unsigned char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// Bit 1: may start a name; bit 2: may go on in one.
constexpr std::array<unsigned char, 256> nameClasses = [] {
    // "a" gets 3, "-" gets 2 and a space gets 0, so one load and a bit test replace the chain of
    // comparisons.
    std::array<unsigned char, 256> classes{};
    for (int c = 0; c < 256; ++c)
        classes[size_t(c)] = (isNameStart(static_cast<unsigned char>(c)) ? 1 : 0) |
                             (isNameChar(static_cast<unsigned char>(c)) ? 2 : 0);
    return classes;
}();

#if defined(__SSE2__)
// The bytes among 16 that cannot go on in a name (isNameChar false), one bit each.
unsigned notNameMask(const char* at)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // Setting bit 0x20 folds capitals onto small letters: "A" 0x41 becomes 0x61. The neighbours of
    // the letters stay outside the range, as "@" gives 0x60 and "[" gives 0x7B.
    const __m128i lower = _mm_or_si128(v, _mm_set1_epi8(0x20));
    const __m128i letter = _mm_and_si128(_mm_cmpgt_epi8(lower, _mm_set1_epi8('a' - 1)),
                                         _mm_cmplt_epi8(lower, _mm_set1_epi8('z' + 1)));
    // "-", ".", the digits and ":" (0x2D to 0x3A), but not "/".
    const __m128i punctuation = _mm_andnot_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('/')),
                                                 _mm_and_si128(_mm_cmpgt_epi8(v, _mm_set1_epi8(0x2C)),
                                                               _mm_cmplt_epi8(v, _mm_set1_epi8(0x3B))));
    // These compares are signed, so bytes from 0x80 up are negative: they are caught here and fall
    // outside the letter and punctuation ranges above.
    const __m128i high = _mm_cmplt_epi8(v, _mm_setzero_si128());
    const __m128i underscore = _mm_cmpeq_epi8(v, _mm_set1_epi8('_'));
    const __m128i name = _mm_or_si128(_mm_or_si128(letter, punctuation), _mm_or_si128(high, underscore));
    // Only 16 bits stand for a byte; without the mask the inverted upper bits would report a stop
    // past the last one.
    return ~unsigned(_mm_movemask_epi8(name)) & 0xFFFFu;
}
#endif

// Length of the name that s begins with, or 0 when none begins there, which the callers treat as
// malformed. The first byte has the stricter test: "-a" gives 0, while "a-b=" gives 3.
size_t nameLength(std::string_view s)
{
    if (s.empty() || !(nameClasses[static_cast<unsigned char>(s[0])] & 1)) return 0;
    size_t n = 1;
#if defined(__SSE2__)
    for (; n + 16 <= s.size(); n += 16)
        if (const unsigned stop = notNameMask(s.data() + n)) return n + size_t(__builtin_ctz(stop));
#endif
    while (n < s.size() && (nameClasses[static_cast<unsigned char>(s[n])] & 2))
        ++n;
    return n;
}

// Equality with a literal, compared inline rather than by a call.
template <size_t N> bool sameName(std::string_view s, const char (&literal)[N])
{
    // N counts the literal's closing zero byte, so "icon" has N = 5 and 4 bytes are compared.
    // Testing the size first keeps memcmp within s.
    return s.size() == N - 1 && std::memcmp(s.data(), literal, N - 1) == 0;
}

// The first "<" at or after `from`, or s.size(). Mostly a few bytes away (the white space
// between two tags), where memchr's call costs more than the search.
size_t nextLess(std::string_view s, size_t from)
{
#if defined(__SSE2__)
    if (from + 16 <= s.size()) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + from));
        if (const int mask = _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8('<'))))
            return from + size_t(__builtin_ctz(unsigned(mask)));
        from += 16;
    }
#endif
    // `from` may equal s.size() but not exceed it, or the length left would wrap around.
    const void* at = std::memchr(s.data() + from, '<', s.size() - from);
    return at ? size_t(static_cast<const char*>(at) - s.data()) : s.size();
}

#if defined(__SSE2__)
// The quotes, "<" and ">" (where a start tag's scan stops) among 16 bytes, one bit each.
unsigned tagSpecialMask(const char* at)
{
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i quotes =
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('"')), _mm_cmpeq_epi8(v, _mm_set1_epi8('\'')));
    const __m128i angles =
        _mm_or_si128(_mm_cmpeq_epi8(v, _mm_set1_epi8('<')), _mm_cmpeq_epi8(v, _mm_set1_epi8('>')));
    return unsigned(_mm_movemask_epi8(_mm_or_si128(quotes, angles)));
}

// Where a "<" opens "<p", "</p", "<!" or "<?" among the 16 positions from `at` (18 bytes read),
// one bit each: the only markup a skimmed element's body is looked at for.
unsigned skimMask(const char* at)
{
    // The three loads lie one byte apart, so bit k judges bytes k, k + 1 and k + 2 together: a
    // "</p" at position 4 sets bit 4 from bytes 4, 5 and 6.
    const __m128i b0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    const __m128i b1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
    const __m128i b2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 2));
    const __m128i opens = _mm_cmpeq_epi8(b0, _mm_set1_epi8('<'));
    const __m128i closesP =
        _mm_and_si128(_mm_cmpeq_epi8(b1, _mm_set1_epi8('/')), _mm_cmpeq_epi8(b2, _mm_set1_epi8('p')));
    const __m128i other = _mm_or_si128(
        _mm_cmpeq_epi8(b1, _mm_set1_epi8('p')),
        _mm_or_si128(_mm_cmpeq_epi8(b1, _mm_set1_epi8('!')), _mm_cmpeq_epi8(b1, _mm_set1_epi8('?'))));
    return unsigned(_mm_movemask_epi8(_mm_and_si128(opens, _mm_or_si128(closesP, other))));
}
#endif

#if defined(__x86_64__)
// skimMask 32 positions at a time, on a processor with AVX2: the first hit from `i`, or where
// fewer than 34 bytes are left (with `found` false).
__attribute__((target("avx2"))) size_t skimWide(const char* base, size_t i, size_t size, bool& found)
{
    found = false;
    // 34 bytes are the 32 positions plus the two looked at after the last one. The rest is left to
    // the narrower searches in skipDropped.
    for (; i + 34 <= size; i += 32) {
        const __m256i b0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + i));
        const __m256i b1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + i + 1));
        const __m256i b2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(base + i + 2));
        const __m256i opens = _mm256_cmpeq_epi8(b0, _mm256_set1_epi8('<'));
        const __m256i closesP = _mm256_and_si256(_mm256_cmpeq_epi8(b1, _mm256_set1_epi8('/')),
                                                 _mm256_cmpeq_epi8(b2, _mm256_set1_epi8('p')));
        const __m256i other = _mm256_or_si256(_mm256_cmpeq_epi8(b1, _mm256_set1_epi8('p')),
                                              _mm256_or_si256(_mm256_cmpeq_epi8(b1, _mm256_set1_epi8('!')),
                                                              _mm256_cmpeq_epi8(b1, _mm256_set1_epi8('?'))));
        const auto mask =
            unsigned(_mm256_movemask_epi8(_mm256_and_si256(opens, _mm256_or_si256(closesP, other))));
        if (mask) {
            found = true;
            return i + size_t(__builtin_ctz(mask));
        }
    }
    return i;
}
#endif

// Length of the UTF-8 sequence a lead byte announces; 0 for ASCII, continuation bytes and the
// values that valid UTF-8 never holds (0xC0, 0xC1 and from 0xF5 up).
int sequenceLength(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    if (lead >= 0xE0 && lead <= 0xEF) return 3;
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    return 0;
}

} // namespace

XmltvReader::XmltvReader(const PackedEpgFilter& filter) : m_builder(filter) {}

// Throws, so callers need no return after it. m_consumed is the document offset of m_in's first
// byte and m_pos mostly the start of the token being read, hence "hacia": the bad byte itself may
// lie further on.
void XmltvReader::fail(const char* what) const
{
    throw XmltvError(QStringLiteral("La guía no es XML válido: %1 (hacia el byte %2).")
                         .arg(QString::fromUtf8(what))
                         .arg(m_consumed + qint64(m_pos)));
}

void XmltvReader::validateUtf8(std::string_view chunk)
{
    const auto bad = [] { throw XmltvError(QStringLiteral("La guía no es UTF-8 válido.")); };
    if (!m_utf8Carry.empty()) {
        // The carry was kept because its lead byte announced more bytes than were at hand, so need
        // is larger than the carry and the subtraction cannot wrap.
        const auto need = size_t(sequenceLength(static_cast<unsigned char>(m_utf8Carry[0])));
        const size_t take = std::min(need - m_utf8Carry.size(), chunk.size());
        m_utf8Carry.append(chunk.substr(0, take));
        chunk.remove_prefix(take);
        // The chunk was too short to complete the character; its bytes now wait in the carry.
        if (m_utf8Carry.size() < need) return;
        if (!simdjson::validate_utf8(m_utf8Carry.data(), m_utf8Carry.size())) bad();
        m_utf8Carry.clear();
    }
    // Looks back over at most three bytes for a lead whose sequence goes on in the next chunk.
    // With E2 82 at the end, E2 is two bytes back and announces three, so both are kept and the
    // next chunk's first byte completes them.
    size_t keep = 0;
    for (size_t i = 1; i <= 3 && i <= chunk.size(); ++i) {
        const auto b = static_cast<unsigned char>(chunk[chunk.size() - i]);
        if (b < 0x80) break;
        if (b >= 0xC0) {
            if (size_t(sequenceLength(b)) > i) keep = i;
            break;
        }
    }
    // A byte such as 0xFF announces length 0, so it is not kept back and fails here at once.
    if (!simdjson::validate_utf8(chunk.data(), chunk.size() - keep)) bad();
    m_utf8Carry.assign(chunk.substr(chunk.size() - keep));
}

void XmltvReader::feed(std::string_view chunk)
{
    const qint64 chunkStart = m_total;
    m_total += qint64(chunk.size());
    validateUtf8(chunk);
    // A token cut by the last chunk is completed in m_buf with as little of this one as it
    // needs; the rest of the chunk is read where it lies, and only its unfinished end is kept.
    size_t taken = 0;
    while (!m_buf.empty() && taken < chunk.size()) {
        const size_t held = m_buf.size();
        // Takes at least as much as is already held, so the buffer about doubles with each try and
        // a long token does not grow by small steps.
        const size_t more = std::min(chunk.size() - taken, std::max(held, carryStep));
        m_buf.append(chunk.substr(taken, more));
        taken += more;
        m_in = m_buf;
        process(false);
        // The carried token is done, and what follows it in m_buf also lies in the chunk, so
        // reading goes back there. With 10 bytes held, 4096 added and m_pos at 30, 4076 bytes are
        // unread and taken becomes 4096 - 4076 = 20.
        if (m_pos >= held) {
            taken -= m_buf.size() - m_pos;
            m_buf.clear();
            break;
        }
        // The carried part is not finished. What was read is cut off the front and m_consumed
        // moves with it, so it remains the offset of m_buf's first byte.
        m_consumed += qint64(m_pos);
        m_buf.erase(0, m_pos);
        m_pos = 0;
    }
    if (m_buf.empty()) {
        m_in = chunk;
        m_pos = taken;
        // m_in now begins with the chunk's first byte, so the offset is the chunk's own start,
        // while m_pos skips what was already read through m_buf.
        m_consumed = chunkStart;
        process(false);
        m_consumed += qint64(m_pos);
        // m_resume counts from the first byte of the token, so it stays right when the token moves
        // to the front of m_buf.
        m_buf.assign(chunk.substr(m_pos));
        m_pos = 0;
    }
    // The chunk belongs to the caller and may be gone by the next call, so no view of it is kept.
    m_in = m_buf;
}

EpgGuide XmltvReader::finish()
{
    if (!m_utf8Carry.empty()) throw XmltvError(QStringLiteral("La guía no es UTF-8 válido."));
    m_in = m_buf;
    // With atEnd set, remaining text is passed on without waiting, and markup that is still
    // incomplete fails instead of asking for more.
    process(true);
    if (m_long != Long::none || m_pos < m_in.size()) fail("el documento está cortado");
    if (!m_seenRoot) fail("no hay ningún elemento");
    if (!m_stack.empty()) fail("el documento está cortado");
    return m_builder.build();
}

// Counts bytes toward the selected element. Past maxElementBytes the element is given up: its
// texts are emptied and m_skip stops the collecting, yet reading goes on so that its end is found.
// m_tooBig makes this happen once and later tells finishSelected to drop it.
void XmltvReader::account(size_t bytes)
{
    if (m_selected == Selected::none) return;
    m_selectedBytes += bytes;
    if (m_selectedBytes > maxElementBytes && !m_tooBig) {
        m_tooBig = true;
        m_skip = true;
        m_field = Field::none;
        m_channel = {};
        m_programme = {};
    }
}

void XmltvReader::process(bool atEnd)
{
    // A byte order mark may arrive split: with only EF BB at hand the prefix matches and the call
    // waits. m_begun stays false until the question is settled, so the next call asks again.
    if (!m_begun) {
        static constexpr char bom[] = "\xEF\xBB\xBF";
        const size_t have = m_in.size() - m_pos;
        const size_t probe = std::min<size_t>(have, 3);
        if (std::memcmp(m_in.data() + m_pos, bom, probe) == 0) {
            if (have < 3 && !atEnd) return;
            if (have >= 3) m_pos += 3;
        }
        m_begun = true;
    }
    for (;;) {
        // Long tokens come first: the bytes at m_pos are then the inside of one and would be
        // misread as text or tags.
        if (m_long != Long::none) {
            continueLong();
            if (m_long != Long::none) return;
            continue;
        }
        if (m_pos >= m_in.size()) return;
        if (m_skimming) {
            if (!skipDropped(atEnd)) return;
            continue;
        }
        if (m_in[m_pos] == '<') {
            if (!processMarkup(atEnd)) return;
            continue;
        }
        const char* base = m_in.data();
        size_t end = nextLess(m_in, m_pos);
        const bool found = end < m_in.size();
        if (!found && !atEnd) {
            // Text that goes on in the next chunk: pass a long run now, never splitting a
            // reference or a CR LF pair.
            if (end - m_pos < textPassLength) return;
            // Holds back an "&" within the last 63 bytes that has no ";" yet, as its reference may
            // be completed by the next chunk. One further back is passed on, and decoding reports
            // it as malformed if the text is collected.
            const size_t amp = m_in.rfind('&');
            if (amp != std::string_view::npos && amp >= m_pos && end - amp < 64 &&
                m_in.find(';', amp) == std::string_view::npos)
                end = amp;
            // A CR at the end may be half of a CR LF pair, which appendXmlText can join only when
            // it sees both.
            if (end > m_pos && m_in[end - 1] == '\r') --end;
            if (end == m_pos) return;
        }
        processText(std::string_view(base + m_pos, end - m_pos));
        account(end - m_pos);
        m_pos = end;
        // Text counts too, even white space: an XML declaration after it is out of place.
        m_seenMarkup = true;
    }
}

void XmltvReader::processText(std::string_view text)
{
    if (!m_seenRoot || m_rootClosed || m_stack.empty()) {
        for (const char c : text)
            if (!isSpace(c)) fail("texto fuera del elemento raíz");
        return;
    }
    if (m_field == Field::none || m_skip) return;
    std::string* out = nullptr;
    switch (m_field) {
    case Field::displayName:
        // back() exists because openElement adds an entry before it selects this field. The texts
        // are appended to, so pieces parted by passes, comments or child elements join up.
        out = &m_channel.displayNames.back();
        break;
    case Field::title:
        out = &m_programme.title;
        break;
    case Field::description:
        out = &m_programme.description;
        break;
    case Field::category:
        out = &m_programme.category;
        break;
    case Field::none:
        return;
    }
    if (const char* error = appendXmlText(text, XmlTextKind::content, *out)) fail(error);
}

namespace {

// Decodes an attribute value: references, and white space normalized as XML does.
bool decodeAttribute(std::string_view raw, std::string& out)
{
    out.clear();
    return appendXmlText(raw, XmlTextKind::attribute, out) == nullptr;
}

} // namespace

bool XmltvReader::processMarkup(bool atEnd)
{
    // Whole start and end tags, nearly every token, are read here; the rest, and tags that go
    // on in the next chunk, below.
    const std::string_view rest = m_in.substr(m_pos);
    if (rest.size() >= 2 && rest[1] == '/') {
        // An end tag has no quoted values, so the first ">" ends it.
        const size_t gt = rest.find('>', 2);
        if (gt != std::string_view::npos) {
            m_seenMarkup = true;
            endTag(m_pos + gt);
            return true;
        }
    } else if (rest.size() >= 2 && rest[1] != '?' && rest[1] != '!') {
        const size_t end = startTagEnd(rest);
        if (end < rest.size()) {
            m_seenMarkup = true;
            // The scan of this tag is over. A value left here would make the search in a later
            // token start in its middle.
            m_resume = 0;
            return startTag(m_pos + end);
        }
    }
    return processOtherMarkup(atEnd);
}

// The ">" that ends the start tag at the beginning of `rest` (a quoted one does not), or
// rest.size() when the tag goes on past it (the quote open there kept for the next scan); a
// scan left off in the last chunk goes on.
size_t XmltvReader::startTagEnd(std::string_view rest)
{
    // m_resumeQuote means something only together with a scan left off; for a new tag it may still
    // hold an earlier tag's quote.
    char quote = m_resume ? m_resumeQuote : 0;
    // True at the tag's end; `ch` is a quote, "<" or ">".
    const auto ends = [&](char ch) {
        if (quote) {
            if (ch == quote)
                quote = 0;
            else if (ch == '<')
                fail("«<» en un atributo");
        } else if (ch == '"' || ch == '\'') {
            quote = ch;
        } else if (ch == '>') {
            return true;
        } else if (ch == '<') {
            fail("«<» dentro de una etiqueta");
        }
        return false;
    };
    // Starts after the tag's own "<", which the scan would otherwise refuse.
    size_t i = std::max<size_t>(1, m_resume);
#if defined(__SSE2__)
    for (; i + 16 <= rest.size(); i += 16) {
        // mask &= mask - 1 clears the lowest set bit, so hits come in order: 0b10100 gives
        // positions 2 and then 4. The order matters, since an open quote changes what the next hit
        // means.
        for (unsigned mask = tagSpecialMask(rest.data() + i); mask; mask &= mask - 1) {
            const size_t at = i + size_t(__builtin_ctz(mask));
            if (ends(rest[at])) return at;
        }
    }
#endif
    for (; i < rest.size(); ++i)
        if (ends(rest[i])) return i;
    m_resumeQuote = quote;
    return rest.size();
}

bool XmltvReader::processOtherMarkup(bool atEnd)
{
    const char* base = m_in.data();
    const size_t avail = m_in.size() - m_pos;
    // Settles a token that is not complete. At the end of the document it is an error. If it has
    // outgrown the limit and has a long form, beginLong takes over and true lets process go on.
    // Otherwise false asks for more bytes.
    const auto needMore = [&](Long kind, size_t scanned = 0) {
        if (atEnd) fail("el documento está cortado");
        // The next call goes on from here rather than scanning the token from its start.
        m_resume = scanned;
        if (avail > maxElementBytes + textPassLength && kind != Long::none) {
            beginLong(kind);
            return true;
        }
        return false;
    };
    if (avail < 2) return needMore(Long::none);
    const char c = base[m_pos + 1];
    const std::string_view rest(base + m_pos, avail);
    if (c == '/') {
        const size_t gt = rest.find('>', 2);
        if (gt == std::string_view::npos) {
            // An end tag has no long form, so its length has to be bounded here.
            if (avail > maxElementBytes) fail("etiqueta de cierre demasiado larga");
            return needMore(Long::none);
        }
        endTag(m_pos + gt);
        return true;
    }
    if (c == '?') {
        const size_t end = rest.find("?>", std::max<size_t>(2, m_resume));
        // Goes on one byte back next time, as a "?" at the end may meet its ">" in the next chunk.
        if (end == std::string_view::npos) return needMore(Long::pi, avail - 1);
        m_resume = 0;
        const size_t target = nameLength(rest.substr(2));
        if (target == 0) fail("instrucción de proceso sin nombre");
        std::string name(rest.substr(2, target));
        std::transform(name.begin(), name.end(), name.begin(),
                       [](char ch) { return char(std::tolower(ch)); });
        if (name == "xml" && m_seenMarkup) fail("declaración XML fuera de lugar");
        m_seenMarkup = true;
        account(end + 2);
        m_pos += end + 2;
        return true;
    }
    m_seenMarkup = true;
    if (c == '!') {
        if (avail < 4) return needMore(Long::none);
        if (rest.substr(0, 4) == "<!--") {
            // The first "--" must already be the end of the comment, so the byte after it is
            // needed to decide. While that is not there the scan resumes at the dashes; with no
            // dashes found it resumes at the last byte, which may be the first of a pair.
            const size_t dashes = rest.find("--", std::max<size_t>(4, m_resume));
            if (dashes == std::string_view::npos || dashes + 2 >= avail)
                return needMore(Long::comment,
                                std::max<size_t>(4, dashes == std::string_view::npos ? avail - 1 : dashes));
            m_resume = 0;
            if (rest[dashes + 2] != '>') fail("«--» dentro de un comentario");
            account(dashes + 3);
            m_pos += dashes + 3;
            return true;
        }
        if (avail < 9) {
            // Here 4 to 8 bytes are at hand. "<![CD" may still become a CDATA section and waits,
            // while "<!abc" matches neither start and fails at once.
            if (std::string_view("<![CDATA[").starts_with(rest) ||
                std::string_view("<!DOCTYPE").starts_with(rest))
                return needMore(Long::none);
            fail("declaración no válida");
        }
        if (rest.substr(0, 9) == "<![CDATA[") {
            if (m_stack.empty()) fail("CDATA fuera del elemento raíz");
            const size_t end = rest.find("]]>", std::max<size_t>(9, m_resume));
            // Goes on two bytes back next time, for a "]]" whose ">" is still to come.
            if (end == std::string_view::npos) return needMore(Long::cdata, avail - 2);
            m_resume = 0;
            if (m_field != Field::none && !m_skip) {
                // The content is plain text: escape nothing, only line ends are normalized.
                std::string* out = m_field == Field::displayName   ? &m_channel.displayNames.back()
                                   : m_field == Field::title       ? &m_programme.title
                                   : m_field == Field::description ? &m_programme.description
                                                                   : &m_programme.category;
                const std::string_view text = rest.substr(9, end - 9);
                for (size_t i = 0; i < text.size(); ++i) {
                    if (text[i] == '\r') {
                        out->push_back('\n');
                        if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
                    } else {
                        out->push_back(text[i]);
                    }
                }
            }
            account(end + 3);
            m_pos += end + 3;
            return true;
        }
        if (rest.substr(0, 9) == "<!DOCTYPE") {
            if (m_seenRoot) fail("DOCTYPE después del elemento raíz");
            // Only the keyword is consumed. process then enters continueLong whatever the length,
            // because a ">" within quotes or brackets does not end the declaration. Nothing is
            // counted, as no element is selected before the root.
            m_pos += 9;
            m_long = Long::doctype;
            m_quote = 0;
            m_bracketDepth = 0;
            m_tail.clear();
            return true;
        }
        fail("declaración no válida");
    }
    // A start tag that goes on in the next chunk (startTagEnd scanned it, keeping its quote).
    return needMore(Long::tag, avail);
}

// The body of a programme dropped at its start tag is passed over looking only at what can end
// it: its end tag, programme elements nested in it, and comments, CDATA sections and
// processing instructions (which may hold an end tag's text); these are read as usual. Other
// markup in it is not checked. False when the bytes at hand cannot tell.
bool XmltvReader::skipDropped(bool atEnd)
{
    const char* base = m_in.data();
    const size_t size = m_in.size();
    size_t i = m_pos;
    for (;;) {
        size_t at = size;
#if defined(__x86_64__)
        // skimWide is compiled for AVX2 whatever the build targets, so the processor is asked at
        // run time, once, before it may be called.
        static const bool wide = __builtin_cpu_supports("avx2");
        if (wide) {
            bool found = false;
            i = skimWide(base, i, size, found);
            if (found) at = i;
        }
#endif
#if defined(__SSE2__)
        // Also takes over where the wide search stopped without a hit. 18 bytes are the 16
        // positions and the two looked at after the last one.
        for (; at == size && i + 18 <= size; i += 16) {
            if (const unsigned mask = skimMask(base + i)) {
                at = i + size_t(__builtin_ctz(mask));
                break;
            }
        }
#endif
        if (at == size) {
            // In the last few bytes any "<" is a candidate; the comparisons below sort it out.
            const void* less = std::memchr(base + i, '<', size - i);
            if (less) at = size_t(static_cast<const char*>(less) - base);
        }
        // No candidate is left, so the whole rest belongs to the dropped body and need not be kept
        // for the next chunk.
        if (at == size) {
            account(size - m_pos);
            m_pos = size;
            return true;
        }
        // Moving m_pos to the "<" counts the bytes before it once, and leaves the possible tag in
        // place if false is returned below.
        account(at - m_pos);
        m_pos = at;
        const std::string_view rest(base + at, size - at);
        if (rest.size() >= 2 && (rest[1] == '!' || rest[1] == '?')) return processMarkup(atEnd);
        // "<programme" or "</programme" ended by anything but a name's character.
        const std::string_view name = rest.size() >= 2 && rest[1] == '/' ? "</programme" : "<programme";
        const size_t have = std::min(rest.size(), name.size());
        if (sameBytes(rest.substr(0, have), name.substr(0, have))) {
            // "<programme" at the very end of the bytes could still turn out to be "<programmes",
            // so the byte after the name must be seen first.
            if (rest.size() <= name.size()) {
                if (!atEnd) return false;
            } else if (!(nameClasses[static_cast<unsigned char>(rest[name.size()])] & 2)) {
                return processMarkup(atEnd);
            }
        }
        // Some other tag: the search goes on just behind its "<". m_pos stays, and the next
        // account covers the bytes between.
        i = at + 1;
    }
}

void XmltvReader::endTag(size_t end)
{
    const std::string_view inner(m_in.data() + m_pos + 2, end - m_pos - 2);
    // Nearly always the open element's name, then ">".
    if (!m_stack.empty() && sameBytes(inner, m_stack.back())) {
        // The end tag counts toward the element it closes, so this must come before closeElement,
        // which may deliver that element and end the selection.
        account(end + 1 - m_pos);
        m_pos = end + 1;
        closeElement();
        return;
    }
    const size_t n = nameLength(inner);
    if (n == 0) fail("etiqueta de cierre sin nombre");
    // Only white space may follow the name, as in "</title >".
    for (size_t k = n; k < inner.size(); ++k)
        if (!isSpace(inner[k])) fail("etiqueta de cierre mal formada");
    if (m_stack.empty() || m_stack.back() != inner.substr(0, n)) fail("etiquetas que no se corresponden");
    account(end + 1 - m_pos);
    m_pos = end + 1;
    closeElement();
}

bool XmltvReader::startTag(size_t end)
{
    std::string_view inner(m_in.data() + m_pos + 1, end - m_pos - 1);
    bool empty = false;
    // The "/" belongs to the end of the tag, not to the attributes: 'icon src="a"/' is cut to
    // 'icon src="a"'. A "/" that ends a quoted value is not taken for it, since the quote comes
    // last.
    if (!inner.empty() && inner.back() == '/') {
        empty = true;
        inner.remove_suffix(1);
    }
    const size_t n = nameLength(inner);
    if (n == 0) fail("etiqueta sin nombre");
    const std::string_view name = inner.substr(0, n);
    const std::string_view attributes = inner.substr(n);
    if (!attributes.empty() && !isSpace(attributes[0])) fail("etiqueta mal formada");
    const size_t length = end + 1 - m_pos;
    const bool wasSelected = m_selected != Selected::none;
    openElement(name, attributes, empty);
    // The start tag counts toward the element it opens (and to the one around it).
    if (!wasSelected && m_selected != Selected::none) m_selectedBytes = 0;
    account(length);
    // m_pos moves only after openElement, so that errors raised there point at this tag.
    m_pos = end + 1;
    // An empty element has been pushed like any other and is popped again here, so depths and
    // fields need no special case.
    if (empty) closeElement();
    return true;
}

namespace {

// The closing quote of a value that starts at `from`, or npos; `plain` tells whether the value
// holds nothing to decode (no reference, "<" or control character), so it can be taken as is.
size_t attributeValueEnd(std::string_view s, size_t from, char quote, bool& plain)
{
    size_t i = from;
#if defined(__SSE2__)
    const __m128i q = _mm_set1_epi8(quote);
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i control = _mm_set1_epi8(0x1F);
    for (; i + 16 <= s.size(); i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        const auto quotes = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(v, q)));
        const auto specials = unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, lt)),
                                           _mm_cmpeq_epi8(_mm_min_epu8(v, control), v))));
        if (quotes) {
            const unsigned at = unsigned(__builtin_ctz(quotes));
            // The mask keeps the bytes before the closing quote, as an "&" behind it is not part
            // of this value. With the quote at 5 it is 0x1F, bits 0 to 4.
            if (specials & ((1u << at) - 1)) plain = false;
            return i + at;
        }
        if (specials) plain = false;
    }
#endif
    for (; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == static_cast<unsigned char>(quote)) return i;
        // plain is only ever cleared here, so the caller has to set it to true before the call.
        if (c == '&' || c == '<' || c < 0x20) plain = false;
    }
    return std::string_view::npos;
}

// Calls onAttribute(name, raw value, plain) for each attribute; false when the syntax is wrong
// or a name repeats.
template <typename OnAttribute> bool forEachAttribute(std::string_view s, OnAttribute&& onAttribute)
{
    std::string_view seen[16];
    size_t seenCount = 0;
    size_t i = 0;
    // Each round takes white space, a name, "=" and a quoted value, with white space allowed
    // around the "=". The text may end only between attributes, so an unfinished one gives false.
    for (;;) {
        const size_t start = i;
        while (i < s.size() && isSpace(s[i]))
            ++i;
        if (i == s.size()) return true;
        if (i == start) return false; // attributes are separated by white space
        const size_t n = nameLength(s.substr(i));
        if (n == 0) return false;
        const std::string_view name = s.substr(i, n);
        i += n;
        while (i < s.size() && isSpace(s[i]))
            ++i;
        if (i == s.size() || s[i] != '=') return false;
        ++i;
        while (i < s.size() && isSpace(s[i]))
            ++i;
        if (i == s.size() || (s[i] != '"' && s[i] != '\'')) return false;
        const char quote = s[i];
        bool plain = true;
        const size_t close = attributeValueEnd(s, i + 1, quote, plain);
        if (close == std::string_view::npos) return false;
        for (size_t k = 0; k < seenCount; ++k)
            if (sameBytes(seen[k], name)) return false;
        if (seenCount < 16) seen[seenCount++] = name;
        if (!onAttribute(name, s.substr(i + 1, close - i - 1), plain)) return false;
        i = close + 1;
    }
}

} // namespace

void XmltvReader::openElement(std::string_view name, std::string_view attributes, bool empty)
{
    if (m_rootClosed) fail("contenido después del elemento raíz");
    m_seenRoot = true;
    // Tested before the push at the end, so m_stack holds at most maxDepth names.
    if (m_stack.size() + 1 > maxDepth) fail("anidamiento demasiado profundo");
    // `target(name)` gives where an attribute's decoded value goes, or null to only check it.
    const auto read = [&](auto&& target) {
        const bool ok =
            forEachAttribute(attributes, [&](std::string_view attr, std::string_view raw, bool plain) {
                // The target is a pair: where the value goes, and the flag that tells it was
                // there. The flag is set once the value is stored, so an empty value still counts
                // as present.
                const std::pair<std::string*, bool*> into = target(attr);
                if (!into.first) return true;
                if (plain)
                    into.first->assign(raw);
                else if (!decodeAttribute(raw, *into.first))
                    return false;
                *into.second = true;
                return true;
            });
        if (!ok) fail("atributos mal formados");
    };
    const auto checkOnly = [](std::string_view) { return std::pair<std::string*, bool*>{}; };
    const auto only = [](std::string_view key, std::string* text, bool* has) {
        return [=](std::string_view attr) {
            return sameBytes(attr, key) ? std::pair{text, has} : std::pair<std::string*, bool*>{};
        };
    };
    const bool isProgramme = sameName(name, "programme");
    // Applies only while nothing is selected: a channel or programme nested in a selected element
    // is treated as a child of it.
    if (m_selected == Selected::none && (isProgramme || sameName(name, "channel"))) {
        // Counts the element itself, which is pushed at the end of this method. Right under the
        // root m_stack has 1 entry, so the depth is 2, and a direct child is one that opens while
        // m_stack.size() is 2.
        m_selectedDepth = m_stack.size() + 1;
        m_skip = false;
        m_tooBig = false;
        m_field = Field::none;
        m_seenIcon = false;
        if (!isProgramme) {
            m_selected = Selected::channel;
            m_channel = {};
            read(only("id", &m_channel.id, &m_channel.hasId));
        } else {
            m_selected = Selected::programme;
            // Cleared in place: the strings keep their storage from one programme to the next.
            XmltvProgrammeElement& p = m_programme;
            for (std::string* text :
                 {&p.channel, &p.start, &p.stop, &p.title, &p.description, &p.category, &p.icon})
                text->clear();
            p.hasChannel = p.hasStart = p.hasStop = false;
            p.hasTitle = p.hasDescription = p.hasCategory = p.hasIcon = false;
            read([&p](std::string_view attr) {
                if (sameName(attr, "channel")) return std::pair{&p.channel, &p.hasChannel};
                if (sameName(attr, "start")) return std::pair{&p.start, &p.hasStart};
                if (sameName(attr, "stop")) return std::pair{&p.stop, &p.hasStop};
                return std::pair<std::string*, bool*>{};
            });
            // What the builder would surely drop is passed over without collecting its texts.
            if (!p.hasChannel || !m_builder.mayKeepChannel(p.channel)) {
                m_skip = true;
            } else {
                // These are addProgramme's tests on the start tag's values; the title is not known
                // yet and is tested there. Passing here is no promise that the programme is kept.
                const auto start = p.hasStart ? parseXmltvTime(std::string_view(p.start)) : std::nullopt;
                const auto stop = p.hasStop ? parseXmltvTime(std::string_view(p.stop)) : std::nullopt;
                if (!start || !stop || !(*stop > *start) || !m_builder.filter().inWindow(*start, *stop))
                    m_skip = true;
            }
            // An empty element has no body to pass over, and startTag closes it right away.
            m_skimming = m_skip && !empty;
        }
    } else if (m_selected != Selected::none && !m_skip && m_stack.size() == m_selectedDepth) {
        // Only direct children get here. Elements deeper inside select nothing, so their text goes
        // to the field that is open, if there is one.
        bool attributesRead = false;
        if (m_selected == Selected::channel) {
            if (sameName(name, "display-name")) {
                m_channel.displayNames.emplace_back();
                m_field = Field::displayName;
            } else if (sameName(name, "icon") && !m_seenIcon) {
                // Set by the first icon even when it has no "src", so a later icon does not take
                // its place.
                m_seenIcon = true;
                read(only("src", &m_channel.icon, &m_channel.hasIcon));
                attributesRead = true;
            }
        } else {
            XmltvProgrammeElement& p = m_programme;
            if (sameName(name, "title") && !p.hasTitle) {
                // Set at the start tag rather than when text arrives, so an empty first title
                // still shuts out later ones. Description and category work the same way.
                p.hasTitle = true;
                m_field = Field::title;
            } else if (sameName(name, "desc") && !p.hasDescription) {
                p.hasDescription = true;
                m_field = Field::description;
            } else if (sameName(name, "category") && !p.hasCategory) {
                p.hasCategory = true;
                m_field = Field::category;
            } else if (sameName(name, "icon") && !m_seenIcon) {
                m_seenIcon = true;
                read(only("src", &p.icon, &p.hasIcon));
                attributesRead = true;
            }
        }
        // The children of a kept element are checked like everything inside it.
        if (!attributesRead && !attributes.empty()) read(checkOnly);
        // One more than m_stack holds now, for the push below. closeElement ends the field as soon
        // as the size falls under this.
        if (m_field != Field::none) m_fieldDepth = m_stack.size() + 1;
    } else if (!attributes.empty() && m_selected != Selected::none && !m_skip) {
        // Attributes inside kept elements are checked as a reader would.
        read(checkOnly);
    }
    // The stack needs its own copy, as name points into m_in, whose bytes do not outlast the
    // chunk.
    m_stack.emplace_back(name);
}

void XmltvReader::closeElement()
{
    // Popped first, so the tests below compare the depth that is left. With m_selectedDepth 2,
    // closing a child leaves 2 and the element stays open; closing the element itself leaves 1 and
    // delivers it.
    m_stack.pop_back();
    if (m_field != Field::none && m_stack.size() < m_fieldDepth) m_field = Field::none;
    if (m_selected != Selected::none && m_stack.size() < m_selectedDepth) finishSelected();
    if (m_stack.empty()) m_rootClosed = true;
}

void XmltvReader::finishSelected()
{
    // m_dropped counts the elements given up for their size. Those skipped for other reasons are
    // passed over without being counted.
    if (m_tooBig) {
        ++m_dropped;
    } else if (!m_skip) {
        if (m_selected == Selected::channel)
            m_builder.addChannel(m_channel);
        else
            m_builder.addProgramme(m_programme);
    }
    m_selected = Selected::none;
    m_field = Field::none;
    m_skimming = false;
}

// Gives up holding a token whole. From here on it is followed by a little state alone: for a tag
// its name, the open quote and the last byte that is not white space; for the others the last
// bytes, which may begin the terminator.
void XmltvReader::beginLong(Long kind)
{
    m_resume = 0;
    // Find where the scan stands in the part held, then drop it.
    const std::string_view held(m_in.data() + m_pos, m_in.size() - m_pos);
    m_long = kind;
    m_tail.clear();
    m_quote = 0;
    m_lastSignificant = 0;
    size_t skip = 0;
    switch (kind) {
    case Long::tag: {
        const size_t n = nameLength(held.substr(1));
        // The name must be complete, since it goes onto m_stack when the tag ends. One that fills
        // all the bytes held is refused.
        if (n == 0 || n + 1 >= held.size()) fail("etiqueta demasiado larga");
        m_longName.assign(held.substr(1, n));
        // No test for "<" or ">" is needed here, because startTagEnd has already been over these
        // bytes without finding the end.
        for (size_t i = n + 1; i < held.size(); ++i) {
            const char ch = held[i];
            if (m_quote) {
                if (ch == m_quote) m_quote = 0;
            } else if (ch == '"' || ch == '\'') {
                m_quote = ch;
            }
            if (!isSpace(ch)) m_lastSignificant = ch;
        }
        // The element it opens is dropped whole.
        if (m_selected == Selected::none && (m_longName == "channel" || m_longName == "programme")) {
            m_selected = m_longName == "channel" ? Selected::channel : Selected::programme;
            m_selectedDepth = m_stack.size() + 1;
            m_selectedBytes = 0;
            m_field = Field::none;
        }
        if (m_selected != Selected::none) {
            // m_tooBig makes finishSelected count the element and not deliver it, so whatever an
            // earlier element left in m_channel or m_programme does no harm. A long tag inside a
            // selected element drops that element too.
            m_tooBig = true;
            m_skip = true;
            m_field = Field::none;
        }
        break;
    }
    case Long::comment:
        skip = 4;
        break;
    case Long::pi:
        skip = 2;
        break;
    case Long::cdata:
        skip = 9;
        if (m_selected != Selected::none) {
            // The section's text is no longer held, so the element around it cannot be completed
            // and is dropped whole.
            m_tooBig = true;
            m_skip = true;
            m_field = Field::none;
        }
        break;
    default:
        break;
    }
    // The last two bytes may begin the terminator, such as the "--" of "-->". A tag needs none,
    // because its ">" is a single byte.
    if (kind != Long::tag)
        m_tail.assign(held.substr(std::max(skip, held.size() - std::min<size_t>(held.size(), 2))));
    account(held.size());
    // Everything held counts as read, which lets feed empty m_buf.
    m_pos = m_in.size();
}

void XmltvReader::continueLong()
{
    const std::string_view data(m_in.data() + m_pos, m_in.size() - m_pos);
    size_t used = data.size();
    bool done = false;
    switch (m_long) {
    case Long::tag:
        for (size_t i = 0; i < data.size(); ++i) {
            const char ch = data[i];
            if (m_quote) {
                if (ch == m_quote)
                    m_quote = 0;
                else if (ch == '<')
                    fail("«<» en un atributo");
            } else if (ch == '"' || ch == '\'') {
                m_quote = ch;
            } else if (ch == '>') {
                // The loop is left before m_lastSignificant would become ">", so a "/" ahead of it
                // can still tell an empty element.
                used = i + 1;
                done = true;
                break;
            } else if (ch == '<') {
                fail("«<» dentro de una etiqueta");
            }
            if (!isSpace(ch)) m_lastSignificant = ch;
        }
        break;
    case Long::comment:
    case Long::pi:
    case Long::cdata: {
        const std::string_view end = m_long == Long::comment ? "-->" : m_long == Long::pi ? "?>" : "]]>";
        // The terminator may straddle the held tail and the new bytes.
        std::string joined = m_tail;
        // With "--" held and "> <" new, joined is "--> <" and the end is found at 0, so used is 0
        // + 3 - 2 = 1. The tail holds no whole terminator, so used is at least 1.
        joined.append(data.substr(0, std::min<size_t>(data.size(), end.size())));
        size_t at = joined.find(end);
        if (at != std::string_view::npos) {
            used = at + end.size() - m_tail.size();
            done = true;
        } else if ((at = data.find(end)) != std::string_view::npos) {
            used = at + end.size();
            done = true;
        } else {
            // One byte less than the terminator is enough to keep. When the new bytes are fewer
            // than that, the older ones still matter: "x]" held and "]" new must leave "]]".
            m_tail.assign(data.substr(data.size() - std::min<size_t>(data.size(), end.size() - 1)));
            if (m_tail.size() < end.size() - 1)
                m_tail = joined.substr(joined.size() - std::min(joined.size(), end.size() - 1));
        }
        break;
    }
    case Long::doctype:
        // Quotes, the internal subset in brackets, and comments and declarations inside it;
        // nothing in it is ever used.
        for (size_t i = 0; i < data.size(); ++i) {
            const char ch = data[i];
            m_tail.push_back(ch);
            // Four bytes are enough to recognize "<!--" and "-->", also when a chunk ends inside
            // them.
            if (m_tail.size() > 4) m_tail.erase(0, m_tail.size() - 4);
            // m_bracketDepth is a state rather than a count: 0 outside the internal subset, 1
            // inside it, 2 in a comment there. Quotes are ignored in a comment; otherwise an
            // apostrophe in its words would hide the real end.
            if (m_bracketDepth == 2) { // inside a comment of the subset
                if (m_tail.size() >= 3 && m_tail.compare(m_tail.size() - 3, 3, "-->") == 0)
                    m_bracketDepth = 1;
                continue;
            }
            if (m_quote) {
                if (ch == m_quote) m_quote = 0;
                continue;
            }
            if (ch == '"' || ch == '\'') {
                m_quote = ch;
            } else if (m_bracketDepth == 1 && m_tail.size() >= 4 && m_tail == "<!--") {
                m_bracketDepth = 2;
            } else if (ch == '[' && m_bracketDepth == 0) {
                m_bracketDepth = 1;
            } else if (ch == ']' && m_bracketDepth == 1) {
                // Back outside the subset, where a ">" ends the whole DOCTYPE. While the state is
                // 1 a ">" only ends a declaration in the subset and is passed over.
                m_bracketDepth = 0;
            } else if (ch == '>' && m_bracketDepth == 0) {
                used = i + 1;
                done = true;
                break;
            }
        }
        break;
    case Long::none:
        return;
    }
    account(used);
    m_pos += used;
    // The token goes on: its state stays in the members and the next chunk enters here again.
    if (!done) return;
    const Long kind = m_long;
    m_long = Long::none;
    m_tail.clear();
    // A long tag now gets the checks and the push that openElement gives a short one. Its
    // attributes were passed over, so nothing is collected from them.
    if (kind == Long::tag) {
        if (m_rootClosed) fail("contenido después del elemento raíz");
        m_seenRoot = true;
        if (m_stack.size() + 1 > maxDepth) fail("anidamiento demasiado profundo");
        m_stack.push_back(m_longName);
        // An empty element closes at once, as in startTag; if it was the selected one,
        // finishSelected counts it as dropped.
        if (m_lastSignificant == '/') closeElement();
    }
}

EpgGuide XmltvParser::parseBytes(const QList<QByteArray>& chunks, const PackedEpgFilter& filter)
{
    // Where the chunks are cut does not matter, as feed joins tokens and characters split between
    // them. Errors leave this method as exceptions, so a guide is returned only for a document
    // read to its end.
    XmltvReader reader(filter);
    for (const QByteArray& chunk : chunks)
        reader.feed(std::string_view(chunk.constData(), size_t(chunk.size())));
    return reader.finish();
}
