/*
 * Turns texts and whole numbers into JSON tokens, gathered in one buffer and handed to the sink in
 * large pieces. UTF-16 text is converted to UTF-8 first and then takes the same escaping path.
 * Each token ends with a check that empties the buffer once it holds 64 KiB.
 */
#include "json_text_writer.h"

#include "core/epg/epg_text_store.h"

#include <charconv>
#include <cstdint>

namespace {

// Whether any of the eight bytes is a control character, '"' or '\\' (each test is exact for
// "any": a borrow only marks bytes above one that is marked already).
inline bool jsonWordNeedsEscape(const char* at)
{
    constexpr std::uint64_t ones = 0x0101010101010101ull;
    constexpr std::uint64_t highs = 0x8080808080808080ull;
    std::uint64_t word;
    std::memcpy(&word, at, sizeof word);
    const std::uint64_t quote = word ^ (ones * '"');
    const std::uint64_t backslash = word ^ (ones * '\\');
    // A byte's high bit ends up set when the byte is below 0x20 or its XOR gave zero, a match. The
    // ~ terms keep bytes from 0x80 up, as in multi-byte UTF-8, from counting.
    const std::uint64_t marked =
        ((word - ones * 0x20) & ~word) | ((quote - ones) & ~quote) | ((backslash - ones) & ~backslash);
    return marked & highs;
}

} // namespace

void JsonTextWriter::string(std::string_view utf8)
{
    static constexpr char hex[] = "0123456789abcdef";
    m_buffer.push_back('"');
    size_t run = 0;
    for (size_t i = 0; i < utf8.size(); ++i) {
        // Texts rarely hold anything to escape: eight bytes at a time are passed over.
        while (i + 8 <= utf8.size() && !jsonWordNeedsEscape(utf8.data() + i))
            i += 8;
        if (i == utf8.size()) break;
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // Plain bytes since the last escape go out in one append: for a"b, the a is copied here,
        // the escape follows, and the b waits for the append after the loop.
        m_buffer.append(utf8.data() + run, i - run);
        run = i + 1;
        switch (c) {
        case '"':
            m_buffer.append("\\\"");
            break;
        case '\\':
            m_buffer.append("\\\\");
            break;
        case '\n':
            m_buffer.append("\\n");
            break;
        case '\r':
            m_buffer.append("\\r");
            break;
        case '\t':
            m_buffer.append("\\t");
            break;
        default: {
            const char escaped[] = {'\\', 'u', '0', '0', hex[c >> 4], hex[c & 15]};
            m_buffer.append(escaped, sizeof escaped);
        }
        }
    }
    m_buffer.append(utf8.data() + run, utf8.size() - run);
    m_buffer.push_back('"');
    spill();
}

void JsonTextWriter::string(QStringView text)
{
    m_scratch.clear();
    appendUtf8(text, m_scratch);
    string(std::string_view(m_scratch));
}

void JsonTextWriter::integer(long long value)
{
    // Fits the longest value, a sign and 19 digits, so the conversion cannot run out of room.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    m_buffer.append(digits, size_t(result.ptr - digits));
    spill();
}

void JsonTextWriter::flush()
{
    if (m_buffer.empty()) return;
    // The sink must use the bytes during this call: the buffer's storage is refilled afterwards.
    m_sink.write(m_buffer);
    m_buffer.clear();
}
