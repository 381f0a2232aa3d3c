#include <gtest/gtest.h>

#include "core/m3u/m3u_parser.h"

namespace {

TEST(M3uParser, TokenisesAttributes)
{
    struct Case {
        const char* text;
        QMap<QString, QString> attributes;
    };
    const Case cases[] = {
        {"a=\"1\" b=\"2, 3\"", {{"a", "1"}, {"b", "2, 3"}}},
        {"TVG-ID=\"X\" tvg-id=\"y\"", {{"tvg-id", "y"}}},  // lower-cased, later value wins
        {"a.b_c-d=\" v \"", {{"a.b_c-d", " v "}}},         // value kept as written
        {"x=\"\" y=1 z=\"ok\"", {{"x", ""}, {"z", "ok"}}}, // unquoted value skipped
        {"a=\"x b=\"y\"", {{"a", "x b="}}},                // the value ends at the next quote
        {"=\"v\" ä=\"w\" k=\"u\"", {{"k", "u"}}},          // a name needs ASCII name characters
        {"k=\"unclosed", {}},
        {"p=\"1\"q=\"2\"", {{"p", "1"}, {"q", "2"}}}, // no separator needed
        {"n==\"v\" m=\"a\"\"", {{"m", "a"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(M3uParser::parseAttributes(c.text), c.attributes) << c.text;
}

TEST(M3uParser, ParsesWholeNumbers)
{
    struct Case {
        const char* text;
        std::optional<qint64> value;
    };
    const Case cases[] = {
        {"12", 12},
        {" \t+7 ", 7},
        {"-3", -3},
        {"007", 7},
        {"0x1f", 31},
        {"-0x10", -16},
        {"9223372036854775807", INT64_MAX},
        {"-9223372036854775808", INT64_MIN},
        {"9223372036854775808", std::nullopt},
        {"0x8000000000000000", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"0x", std::nullopt},
        {"1.5", std::nullopt},
        {"1 2", std::nullopt},
        {"x", std::nullopt},
        {"\xC2\xA0"
         "5\xE3\x80\x80",
         5},
    };
    for (const Case& c : cases)
        EXPECT_EQ(M3uParser::parseWholeNumber(c.text), c.value) << c.text;
}

TEST(M3uParser, FindsDurationAndTitleSeparator)
{
    EXPECT_EQ(M3uParser::durationLength("-1 a=\"b\""), 2);
    EXPECT_EQ(M3uParser::durationLength(" \xC2\xA0"
                                        "10.25x"),
              8);
    EXPECT_EQ(M3uParser::durationLength("5. a"), 1);
    EXPECT_EQ(M3uParser::durationLength("\xC2\x85"
                                        "5"),
              0); // U+0085 is not white space here
    EXPECT_EQ(M3uParser::durationLength("-a"), 0);

    EXPECT_EQ(M3uParser::titleSeparator("a=\"x,y\",T,U"), 7);
    EXPECT_EQ(M3uParser::titleSeparator("a=\"x,y,z"), 6); // all inside quotes: the last one
    EXPECT_EQ(M3uParser::titleSeparator("no comma"), -1);
}

} // namespace
