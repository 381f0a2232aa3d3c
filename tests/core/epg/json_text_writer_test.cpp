#include "core/epg/json_text_writer.h"

#include <simdjson.h>

#include <gtest/gtest.h>

#include <iterator>
#include <string>

namespace {

// The text as JSON reads it back from what the writer wrote.
std::string jsonWriterRoundTrip(const std::string& text)
{
    ByteArraySink sink;
    {
        JsonTextWriter writer(sink);
        writer.string(std::string_view(text));
    }
    const QByteArray& written = sink.bytes();
    simdjson::dom::parser parser;
    const simdjson::padded_string padded(written.constData(), size_t(written.size()));
    std::string_view read;
    if (parser.parse(padded).get_string().get(read) != simdjson::SUCCESS) return "<not JSON: " + written.toStdString() + ">";
    return std::string(read);
}

} // namespace

TEST(JsonTextWriter, EscapesEveryCharacterThatNeedsItWhereverItStands)
{
    // Words are passed over eight bytes at a time: each character that needs escaping is put at
    // every place of a few words, among ASCII and UTF-8 letters.
    std::string needing = {'"', '\\', '\x7f'};
    for (char c = 0; c < 0x20; ++c)
        needing.push_back(c);
    const char* const letters[] = {"C", "a", "n", "é", "l", " ", "2", "4", "—", "N", "o", "t", "i", "c", "i",
                                   "a", "s", "ü", "x", "y"};
    for (const char special : needing) {
        for (size_t at = 0; at <= std::size(letters); ++at) {
            std::string text;
            for (size_t i = 0; i < std::size(letters); ++i) {
                if (i == at) text.push_back(special);
                text += letters[i];
            }
            if (at == std::size(letters)) text.push_back(special);
            ASSERT_EQ(jsonWriterRoundTrip(text), text) << "byte " << int(special) << " before letter " << at;
        }
    }
    EXPECT_EQ(jsonWriterRoundTrip(""), "");
    EXPECT_EQ(jsonWriterRoundTrip("\"\"\\\\\n\n\x01\x1f"), "\"\"\\\\\n\n\x01\x1f");
}
