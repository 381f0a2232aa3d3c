/*
 * Turns raw XML text into plain UTF-8, copying runs that need no work whole. appendXmlText asks
 * xmlTextSpecial for the next byte that needs a decision, appends what lies before it, then
 * resolves a reference through xmlTextReference or normalizes a line end or tab. Decoded
 * characters go straight to the output and are not scanned again, so "&amp;lt;" gives "&lt;". The
 * output may already hold part of the text when an error is returned.
 */
#include "xml_text.h"

#include "core/epg/utf8_code_point.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

bool xmlTextIsNameStart(unsigned char c)
{
    // Bytes from 0x80 up belong to multi-byte characters and pass without decoding, so the input
    // has to be valid UTF-8 already.
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':' || c >= 0x80;
}

bool xmlTextIsNameChar(unsigned char c)
{
    return xmlTextIsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool xmlTextIsName(std::string_view s)
{
    if (s.empty() || !xmlTextIsNameStart(static_cast<unsigned char>(s[0]))) return false;
    for (const char c : s.substr(1))
        if (!xmlTextIsNameChar(static_cast<unsigned char>(c))) return false;
    return true;
}

bool xmlTextIsXmlChar(char32_t c)
{
    // Zero, surrogates and values above U+10FFFF are refused, which keeps appendUtf8CodePoint
    // within the range it can encode.
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

// The first byte from `from` on that needs more than a copy: "&", "<", a control character
// (tab and line feed included: rare, and sorted out by the caller).
size_t xmlTextSpecial(std::string_view s, size_t from)
{
    size_t i = from;
#ifdef __SSE2__
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i control = _mm_set1_epi8(0x1F);
    for (; i + 16 <= s.size(); i += 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + i));
        // The unsigned minimum with 0x1F leaves a byte unchanged just when it is a control
        // character: 0x0A stays and hits, 0x41 becomes 0x1F and does not. A signed compare would
        // also take bytes from 0x80 up.
        const __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, amp), _mm_cmpeq_epi8(v, lt)),
                                         _mm_cmpeq_epi8(_mm_min_epu8(v, control), v));
        // The lowest set bit is the earliest byte: hits at 3 and 9 give 0x208, which has 3
        // trailing zeros.
        if (const auto mask = unsigned(_mm_movemask_epi8(hit))) return i + size_t(__builtin_ctz(mask));
    }
#endif
    for (; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == '&' || c == '<' || c < 0x20) return i;
    }
    return s.size();
}

// Decodes the reference whose "&" is at `at`; the index after its ";", or 0 when malformed.
size_t xmlTextReference(std::string_view raw, size_t at, std::string& out, const char*& error)
{
    const size_t semi = raw.find(';', at + 1);
    if (semi == std::string_view::npos) {
        error = "referencia sin «;»";
        return 0;
    }
    const std::string_view ref = raw.substr(at + 1, semi - at - 1);
    if (!ref.empty() && ref[0] == '#') {
        const bool hex = ref.size() > 1 && ref[1] == 'x';
        const std::string_view digits = ref.substr(hex ? 2 : 1);
        char32_t code = 0;
        // Eight digits at most keep the value inside 32 bits in either base. "&#x41;" has the
        // digits "41" and gives 4 * 16 + 1 = 65, "A".
        bool ok = !digits.empty() && digits.size() <= 8;
        for (size_t k = 0; ok && k < digits.size(); ++k) {
            const char d = digits[k];
            int v;
            if (d >= '0' && d <= '9')
                v = d - '0';
            else if (hex && d >= 'a' && d <= 'f')
                v = d - 'a' + 10;
            else if (hex && d >= 'A' && d <= 'F')
                v = d - 'A' + 10;
            else
                ok = false, v = 0;
            code = code * (hex ? 16 : 10) + char32_t(v);
        }
        if (!ok || !xmlTextIsXmlChar(code)) {
            error = "referencia de carácter no válida";
            return 0;
        }
        appendUtf8CodePoint(code, out);
    } else if (ref == "lt") {
        out.push_back('<');
    } else if (ref == "gt") {
        out.push_back('>');
    } else if (ref == "amp") {
        out.push_back('&');
    } else if (ref == "quot") {
        out.push_back('"');
    } else if (ref == "apos") {
        out.push_back('\'');
    } else if (!xmlTextIsName(ref)) {
        error = "referencia no válida";
        return 0;
    } // any other entity is left out
    // At least 2, since "&" and ";" both come before it, so 0 stays free to mean failure.
    return semi + 1;
}

} // namespace

const char* appendXmlText(std::string_view raw, XmlTextKind kind, std::string& out)
{
    const bool attribute = kind == XmlTextKind::attribute;
    size_t i = 0;
    for (;;) {
        const size_t special = xmlTextSpecial(raw, i);
        out.append(raw.data() + i, special - i);
        if (special == raw.size()) return nullptr;
        i = special;
        const char c = raw[i];
        if (c == '&') {
            const char* error = nullptr;
            i = xmlTextReference(raw, i, out, error);
            if (!i) return error;
        } else if (c == '\r') {
            out.push_back(attribute ? ' ' : '\n');
            // CR LF counts as one line end. The pair must arrive in one call: split over two, it
            // would give two line feeds.
            i += i + 1 < raw.size() && raw[i + 1] == '\n' ? 2 : 1;
        } else if (c == '\n' || c == '\t') {
            out.push_back(attribute ? ' ' : c);
            ++i;
        } else if (c == '<') {
            if (attribute) return "«<» en un atributo";
            out.push_back(c); // content never holds one: the reader cut it there
            ++i;
        } else {
            return "carácter de control";
        }
    }
}
