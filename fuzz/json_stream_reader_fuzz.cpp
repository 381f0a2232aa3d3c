// Fuzz target for the streaming JSON reader (libFuzzer). The first input byte picks how many
// bytes the source hands over at a time (its value, 0 for all), the rest is the text, walked
// value by value. Checked: no crash or sanitizer report, and the same outcome whatever the
// pieces.
#include "core/epg/json_stream_reader.h"
#include "fuzz/fuzz_seeds.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Hands the text over at most `piece` bytes at a time.
class PieceSource final : public JsonByteSource {
public:
    PieceSource(std::string_view text, size_t piece) : m_rest(text), m_piece(piece) {}
    size_t read(char* out, size_t room) override
    {
        const size_t n = std::min({room, m_piece, m_rest.size()});
        std::copy_n(m_rest.data(), n, out);
        m_rest.remove_prefix(n);
        return n;
    }

private:
    std::string_view m_rest;
    size_t m_piece;
};

// Every value in order, as one text: keys, strings and numbers as read, each kind marked.
void walk(JsonStreamReader& in, std::string& out)
{
    switch (in.peek()) {
    case JsonStreamReader::Type::object: {
        out += '{';
        in.beginObject();
        std::string_view key;
        while (in.nextKey(key)) {
            out.append(key).append(":");
            walk(in, out);
        }
        out += '}';
        break;
    }
    case JsonStreamReader::Type::array:
        out += '[';
        in.beginArray();
        while (in.nextElement())
            walk(in, out);
        out += ']';
        break;
    case JsonStreamReader::Type::string:
        out.append("s").append(in.readString()).append(",");
        break;
    case JsonStreamReader::Type::number: {
        const JsonStreamReader::Number n = in.readNumber();
        out += n.isInteger ? (n.outOfRange ? "o" : "i" + std::to_string(n.value)) : std::string("f");
        break;
    }
    case JsonStreamReader::Type::boolean:
        out += in.readBoolean() ? 't' : 'b';
        break;
    case JsonStreamReader::Type::null:
        in.readNull();
        out += 'n';
        break;
    }
}

std::string outcome(std::string_view text, size_t piece, bool skipAll)
{
    PieceSource source(text, piece);
    std::string out;
    try {
        JsonStreamReader in(source);
        if (skipAll)
            in.skip();
        else
            walk(in, out);
        in.finish();
        return out;
    } catch (const JsonSyntaxError&) {
        return "error";
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string whole = outcome(text, text.size() + 1, false);
    if (data[0] != 0 && outcome(text, data[0], false) != whole) std::abort();
    // Skipping accepts exactly what walking accepts.
    if ((outcome(text, text.size() + 1, true) == "error") != (whole == "error")) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz_seeds::writeIfEmpty(
        *argc, *argv,
        {QByteArray("\0{\"a\":[1,-2,3.5e2,true,false,null,\"x\\u00e9\\ud83d\\ude00\\n\"],\"b\":{}}", 58),
         QByteArray("\3[[[]],{\"k\":\"caf\xC3\xA9\"},9223372036854775808]"), QByteArray("\1 \"\\\"\" ")});
    return 0;
}
