#include <gtest/gtest.h>

#include "core/m3u/m3u_parser.h"

#include <random>
#include <string>
#include <utility>
#include <vector>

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

// The scan reads sixteen bytes at a time; the rule read one byte at a time must give the same
// matches in lines of any length, with names and values straddling the blocks.
TEST(M3uParser, FindsAttributesAsTheRuleReadByteByByte)
{
    using Match = std::pair<std::string, std::string>;
    auto byRule = [](const std::string& text) {
        auto isName = [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
                   c == '.' || c == '-';
        };
        std::vector<Match> matches;
        size_t from = 0, pos = 0;
        while (pos < text.size()) {
            const size_t eq = text.find('=', pos);
            if (eq == std::string::npos) break;
            pos = eq + 1;
            if (eq + 1 >= text.size() || text[eq + 1] != '"') continue;
            size_t nameStart = eq;
            while (nameStart > from && isName(text[nameStart - 1]))
                --nameStart;
            if (nameStart == eq) continue;
            const size_t close = text.find('"', eq + 2);
            if (close == std::string::npos) break;
            matches.emplace_back(text.substr(nameStart, eq - nameStart), text.substr(eq + 2, close - eq - 2));
            from = pos = close + 1;
        }
        return matches;
    };
    auto scanned = [](const std::string& text) {
        std::vector<Match> matches;
        M3uParser::forEachAttribute(QByteArrayView(text.data(), qsizetype(text.size())),
                                    [&](QByteArrayView name, QByteArrayView value) {
                                        matches.emplace_back(name.toByteArray().toStdString(),
                                                             value.toByteArray().toStdString());
                                    });
        return matches;
    };
    // Name bytes, the bytes just outside their ranges ("@", "[", "`", "{", "/", ":"), the
    // syntax and a UTF-8 lead byte.
    const std::string alphabet = "aAzZ09_.-@[`{/: =\"=\"=,\xC3";
    std::mt19937 random(85);
    for (int i = 0; i < 20000; ++i) {
        std::string text(random() % 90, ' ');
        for (char& c : text)
            c = alphabet[random() % alphabet.size()];
        // Long names and runs of name bytes reaching back over a block, now and then.
        if (i % 3 == 0) text.insert(random() % (text.size() + 1), std::string(random() % 40, 'n') + "=\"v\"");
        ASSERT_EQ(scanned(text), byRule(text)) << text;
    }
}

// The same for the comma that ends the attributes, found 64 and 16 bytes at a time.
TEST(M3uParser, FindsTheTitleSeparatorAsTheRuleReadByteByByte)
{
    auto byRule = [](const std::string& text) {
        bool quoted = false;
        qsizetype last = -1;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] == '"') {
                quoted = !quoted;
            } else if (text[i] == ',') {
                if (!quoted) return qsizetype(i);
                last = qsizetype(i);
            }
        }
        return last;
    };
    const std::string alphabet = "ab\"\",,  =\xC3";
    std::mt19937 random(853);
    for (int i = 0; i < 20000; ++i) {
        std::string text(random() % 200, ' ');
        for (char& c : text) {
            // Mostly plain bytes: long stretches without a comma or a quote.
            const unsigned pick = random() % 16;
            c = pick < 10 ? 'x' : alphabet[pick - 10 + random() % 4];
        }
        ASSERT_EQ(M3uParser::titleSeparator(QByteArrayView(text.data(), qsizetype(text.size()))), byRule(text))
            << text;
    }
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
