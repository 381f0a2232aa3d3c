#include <gtest/gtest.h>

#include "core/util/utf8_decoder.h"

TEST(Utf8Decoder, OneReplacementPerMaximalSubpartAndTheByteOrderMarkStays)
{
    struct Case {
        const char* what;
        QByteArray bytes;
        std::u16string text;
    };
    const Case cases[] = {
        {"truncated three-byte sequence",
         "A\xE2\x80"
         "B",
         u"A\uFFFDB"},
        {"truncated four-byte sequence at the end", "A\xF0\x9F\x98", u"A\uFFFD"},
        {"lone continuation bytes", "\x80\xBF", u"\uFFFD\uFFFD"},
        {"overlong form",
         "\xC0\xAF"
         "x",
         u"\uFFFD\uFFFDx"},
        {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
        {"beyond U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"lead without its last byte before ASCII",
         "\xF0\x9F\x98"
         "A\xC3",
         u"\uFFFDA\uFFFD"},
        {"well-formed text next to a fault", "\xC3\xA9\xF0\x9F\x98\x80\xFF", u"\u00E9\U0001F600\uFFFD"},
        {"byte order mark at the start",
         "\xEF\xBB\xBF"
         "A",
         u"\uFEFFA"},
        {"byte order mark beside a fault", "\xEF\xBB\xBF\xFF", u"\uFEFF\uFFFD"},
        {"two byte order marks", "\xEF\xBB\xBF\xEF\xBB\xBFpw", u"\uFEFF\uFEFFpw"},
        {"byte order mark after text", "A\xEF\xBB\xBF", u"A\uFEFF"},
        {"empty", "", u""},
    };
    for (const Case& c : cases) {
        // Not fromStdU16String: it would take a leading U+FEFF for a byte order indicator.
        const QString expected(reinterpret_cast<const QChar*>(c.text.data()), qsizetype(c.text.size()));
        EXPECT_EQ(decodeUtf8(c.bytes), expected) << c.what;
        Utf8Decoder decoder;
        EXPECT_EQ(decoder.decode(c.bytes), expected) << c.what;
        EXPECT_EQ(decoder.decodeScratch(c.bytes), expected) << c.what;
    }
}

// The ASCII check reads in blocks of sixteen and eight bytes and a last word that overlaps:
// one byte of 0x80 or more anywhere in a text of any length decides it.
TEST(Utf8Decoder, TheAsciiCheckSeesEveryByte)
{
    for (qsizetype size = 0; size <= 70; ++size) {
        QByteArray text(size, 'a');
        EXPECT_TRUE(isAsciiBytes(text)) << size;
        for (qsizetype at = 0; at < size; ++at) {
            for (const char high : {'\x80', '\xFF'}) {
                text[at] = high;
                EXPECT_FALSE(isAsciiBytes(text)) << size << " at " << at;
                // Bytes after the text are not its own.
                EXPECT_TRUE(isAsciiBytes(QByteArrayView(text).first(at))) << at;
                text[at] = 'a';
            }
        }
    }
}
