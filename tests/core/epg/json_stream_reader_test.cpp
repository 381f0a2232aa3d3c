/*
 * Feeds JSON text to the streaming reader in pieces of a chosen size and checks that the cuts
 * never change the outcome. A drip source serves the bytes, a recursive echo turns what the reader
 * yields into a canonical text, and the walk joins the two and turns a syntax error into a word.
 * The table test compares that echo with an expected one, asks simdjson for a second verdict where
 * it can give one, and repeats the walk with the value skipped. The guide test reads a written
 * guide back from pieces and compares the bytes it writes again.
 */
#include "core/epg/epg_guide.h"
#include "core/epg/epg_guide_json.h"
#include "core/epg/json_stream_reader.h"

#include <simdjson.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// Hands the text over a few bytes at a time, whatever room is offered, so every token and every
// UTF-8 sequence gets cut somewhere.
class JsonDripSource final : public JsonByteSource {
public:
    // The text is viewed, not copied, so its owner has to outlive the source.
    JsonDripSource(std::string_view text, size_t step) : m_rest(text), m_step(step) {}
    size_t read(char* out, size_t room) override
    {
        // With room 16, step 7 and 3 bytes left this hands over 3; once the text is used up it
        // returns 0, the sign that nothing more comes.
        const size_t n = std::min({room, m_step, m_rest.size()});
        std::memcpy(out, m_rest.data(), n);
        m_rest.remove_prefix(n);
        return n;
    }
    size_t minimumRoom() const override { return 16; }

private:
    std::string_view m_rest;
    size_t m_step;
};

// Walks the whole value, as a canonical text: strings decoded (shown raw), integers as read,
// other numbers as "#".
void jsonStreamEcho(JsonStreamReader& in, std::string& out)
{
    switch (in.peek()) {
    case JsonStreamReader::Type::object: {
        in.beginObject();
        out += '{';
        std::string_view key;
        while (in.nextKey(key)) {
            out += '<';
            // Copied out before the value is read, so the view need not survive the next call on
            // the reader.
            out += key;
            out += ">:";
            jsonStreamEcho(in, out);
            // The comma follows each entry, the last one too, so "[1,2]" echoes as "[1,2,]".
            out += ',';
        }
        out += '}';
        break;
    }
    case JsonStreamReader::Type::array:
        in.beginArray();
        out += '[';
        while (in.nextElement()) {
            jsonStreamEcho(in, out);
            out += ',';
        }
        out += ']';
        break;
    case JsonStreamReader::Type::string:
        out += '<';
        out += in.readString();
        out += '>';
        break;
    case JsonStreamReader::Type::number: {
        const JsonStreamReader::Number n = in.readNumber();
        // outOfRange is looked at for integers alone, and value only when the integer fits: 1e3
        // gives "#", 9223372036854775808 gives "big" and -0 gives "0".
        out += !n.isInteger ? std::string("#") : n.outOfRange ? std::string("big") : std::to_string(n.value);
        break;
    }
    case JsonStreamReader::Type::boolean:
        out += in.readBoolean() ? "T" : "F";
        break;
    case JsonStreamReader::Type::null:
        in.readNull();
        out += "N";
        break;
    }
}

// The echo of the whole text, or "error".
std::string jsonStreamWalk(std::string_view text, size_t step, bool skipAll = false)
{
    JsonDripSource source(text, step);
    try {
        JsonStreamReader in(source);
        std::string out;
        // Skipping collects no text, so success gives an empty string and the caller can compare
        // the result with "error" alone.
        if (skipAll)
            in.skip();
        else
            jsonStreamEcho(in, out);
        // The walk ends after one value, so the second "]" in "[1]]" and the "x" in "[1] x" are
        // left for this call to refuse.
        in.finish();
        return out;
    } catch (const JsonSyntaxError&) {
        return "error";
    }
}

bool simdjsonAccepts(std::string_view text)
{
    simdjson::dom::parser parser;
    simdjson::dom::element element;
    // simdjson wants padding behind the text, which padded_string adds in a copy; get returns an
    // error code whose success value is 0, hence the negation.
    return !parser.parse(simdjson::padded_string(text)).get(element);
}

} // namespace

TEST(JsonStreamReader, AgreesWithAFullParserInAnyPieces)
{
    struct Case {
        std::string text;
        const char* echo; // null: not JSON
    };
    const Case cases[] = {
        {R"({"a":[1,-2,0,-0,"x",true,false,null,{}],"b":{"c":[]}})",
         "{<a>:[1,-2,0,0,<x>,T,F,N,{},],<b>:{<c>:[],},}"},
        {" \n\t[ 1 , 2 ]\r\n ", "[1,2,]"},
        {R"([1.5,1e3,-2E-2,0.0,9223372036854775807,-9223372036854775808])",
         "[#,#,#,#,9223372036854775807,-9223372036854775808,]"},
        {R"([9223372036854775808,-9223372036854775809,18446744073709551616,123456789012345678901234])",
         "[big,big,big,big,]"},
        {R"(["a\"b\\c\/d\b\f\n\r\t","\u00e9\u20AC\ud83d\ude00","caf\u00e9 é €"])",
         "[<a\"b\\c/d\b\f\n\r\t>,<é€😀>,<café é €>,]"},
        {R"({"k\u00e9y":"\u00e9"})", "{<kéy>:<é>,}"},
        {"\"" + std::string(5000, 'x') + "\\n" + std::string(5000, 'y') + "\"", nullptr}, // filled in below
        {"", nullptr},
        {"   ", nullptr},
        {"[1,]", nullptr},
        {"[,1]", nullptr},
        {"{\"a\":1,}", nullptr},
        {"{\"a\" 1}", nullptr},
        {"{1:2}", nullptr},
        {"[1 2]", nullptr},
        {"[1]]", nullptr},
        {"[1] x", nullptr},
        {"{\"a\":1]", nullptr},
        {"[01]", nullptr},
        {"[1.]", nullptr},
        {"[.5]", nullptr},
        {"[1e]", nullptr},
        {"[-]", nullptr},
        {"[+1]", nullptr},
        {"[1.5.3]", nullptr},
        {"[tru]", nullptr},
        {"[truex]", nullptr},
        {"[nul]", nullptr},
        {"[\"a\tb\"]", nullptr},
        {"[\"a\nb\"]", nullptr},
        {"[\"\\x\"]", nullptr},
        {"[\"\\u12g4\"]", nullptr},
        {"[\"\\ud83d\"]", nullptr},
        {"[\"\\ude00\"]", nullptr},
        {"[\"\\ud83d\\u0041\"]", nullptr},
        {"[\"open", nullptr},
        {"[\"\xC3\"]", nullptr},
        {"[\"\xC3\x28\"]", nullptr},
        {"[\"\xED\xA0\x80\"]", nullptr},
        {"[\"\xF4\x90\x80\x80\"]", nullptr},
        {"[\"\xE2\x82\"]", nullptr},
        {"[\"\xE2\x82", nullptr},
        {"[1]\xC3\xA9", nullptr},
        {std::string(JsonStreamReader::maxDepth + 1, '[') + std::string(JsonStreamReader::maxDepth + 1, ']'),
         nullptr},
    };
    const std::string longEcho = "<" + std::string(5000, 'x') + "\n" + std::string(5000, 'y') + ">";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 80));
        // The long text has 10004 bytes: two quotes, two runs of 5000 letters and the two
        // characters of the escape. The nesting case has 2 * (maxDepth + 1) bytes and must stay at
        // 10000 or below, or it would be compared with longEcho.
        const bool isLong = c.text.size() > 10000;
        const std::string expected = isLong ? longEcho : c.echo ? std::string(c.echo) : std::string("error");
        // The full parser refuses integers beyond 64 bits, which JSON allows, and nests deeper.
        if (expected == "error") {
            if (c.text.size() < 1000) {
                EXPECT_FALSE(simdjsonAccepts(c.text));
            }
        } else if (expected.find("big") == std::string::npos) {
            EXPECT_TRUE(simdjsonAccepts(c.text));
        }
        // A step of 1 cuts inside every multi-byte sequence, while 1 << 20 exceeds even the long
        // text, so the offered room alone limits the piece.
        for (const size_t step : {size_t(1), size_t(3), size_t(7), size_t(1) << 20}) {
            EXPECT_EQ(jsonStreamWalk(c.text, step), expected) << "step " << step;
            // skip has to refuse the same texts as a full read, though it yields nothing else to
            // compare.
            EXPECT_EQ(jsonStreamWalk(c.text, step, true) == "error", expected == "error") << "step " << step;
        }
    }
}

TEST(JsonStreamReader, ReadsAGuideInAnyPieces)
{
    const EpgGuide guide(
        {EpgChannel{"c\u00e9", {"Uno \"1\"", "\U0001F642"}, {"http://logo/1.png"}}, EpgChannel{"c2", {}, {}}},
        {{"c\u00e9",
          {Programme{*EpgTime::fromMillis(1000),
                     *EpgTime::fromMillis(2000),
                     "Noticias\n\u00e9\u20ac",
                     {"D\u00eda \U0001F642"},
                     {"news"},
                     {"i.png"},
                     false},
           Programme{*EpgTime::fromMillis(2000), *EpgTime::fromMillis(3000), "Evento", {}, {}, {}, true}}}});
    const QByteArray json = guide.toJson();
    for (const size_t step : {size_t(1), size_t(2), size_t(5), size_t(64)}) {
        SCOPED_TRACE(step);
        JsonDripSource source(std::string_view(json.constData(), size_t(json.size())), step);
        JsonStreamReader in(source);
        const EpgGuide back = readEpgGuideJson(in);
        in.finish();
        // Guides are compared as JSON bytes, so a field that toJson left out would not be noticed
        // here.
        EXPECT_EQ(back.toJson(), json);
    }
}
