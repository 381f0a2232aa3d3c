/*
 * Checks that gzip data inflated piece by piece gives back the exact text, whether it is one
 * stream, several members or a mix, and that damaged data fails as a whole. Text is compressed by
 * GzipMemberWriter or gzipCompress and read back until read returns 0. The parameterized tests run
 * once with the source inflating on the caller's thread and once inflating ahead; the fixture
 * passes that choice to gzipSourceInflate through a global flag.
 */
#include "core/epg/gzip_inflating_source.h"
#include "core/epg/gzip_member_writer.h"
#include "core/util/gzip.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Text that compresses about as a guide does, over several members.
QByteArray gzipSourceText(qsizetype bytes)
{
    static const char* const words[] = {"noticias ",  "deportes ",       "película ", "серия ",      "أخبار ",
                                        "\"title\":", "[1700000000000,", "null,",     "documental\n"};
    // The fixed seed makes the text the same on each run.
    std::mt19937 random(5);
    QByteArray text;
    while (text.size() < bytes)
        text += words[random() % std::size(words)];
    // The cut may fall inside a multi-byte character, which does not matter because only bytes are
    // compared.
    text.truncate(bytes);
    return text;
}

QByteArray gzipSourceMembers(const QByteArray& text)
{
    ByteArraySink sink;
    GzipMemberWriter writer(sink);
    // In uneven pieces, as the JSON writer hands them over.
    for (qsizetype at = 0; at < text.size(); at += 70001)
        writer.write(
            std::string_view(text.constData() + at, size_t(std::min<qsizetype>(70001, text.size() - at))));
    EXPECT_TRUE(writer.finish());
    return std::move(sink.bytes());
}

// Everything the source gives, or nothing when it fails.
// Each test reads as the caller's thread does and with the source inflating ahead.
bool gzipSourceAhead = false;

// An error at any point discards what was read before it, so a partial text is never mistaken for
// success. The default cap is 2^32 bytes, far above what these tests inflate.
std::optional<QByteArray> gzipSourceInflate(const QByteArray& file, qint64 cap = qint64(1) << 32)
{
    // Declared before the source that reads from it, so the source is destroyed first.
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    try {
        GzipInflatingSource source(buffer, cap, gzipSourceAhead);
        std::vector<char> window(source.minimumRoom());
        QByteArray out;
        while (const size_t n = source.read(window.data(), window.size()))
            out.append(window.data(), qsizetype(n));
        return out;
    } catch (const GzipStreamError&) {
        return std::nullopt;
    }
}

} // namespace

class GzipInflatingSourceTest : public testing::TestWithParam<bool> {
protected:
    void SetUp() override { gzipSourceAhead = GetParam(); }
    // The flag is global, so it is put back for tests that run later without this fixture.
    void TearDown() override { gzipSourceAhead = false; }
};

INSTANTIATE_TEST_SUITE_P(Reading, GzipInflatingSourceTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "InflatingAhead" : "OnTheCallersThread");
                         });

TEST_P(GzipInflatingSourceTest, ReadsMembersOldSingleStreamsAndMixes)
{
    // Three and a half members' worth of text, so the last member is only partly filled.
    const QByteArray text = gzipSourceText(qsizetype(3.5 * double(gzipMemberPlainBytes)));
    const QByteArray members = gzipSourceMembers(text);
    const QByteArray single = gzipCompress(text, 6);
    EXPECT_EQ(gzipSourceInflate(members), text);
    EXPECT_EQ(gzipSourceInflate(single), text);
    EXPECT_EQ(gzipSourceInflate(single + members), text + text);
    EXPECT_EQ(gzipSourceInflate(members + gzipCompress("tail", 6)), text + "tail");
    EXPECT_EQ(gzipSourceInflate(gzipSourceMembers({})), QByteArray());
    // A file of no bytes at all reads as empty text, not as an error.
    EXPECT_EQ(gzipSourceInflate(QByteArray()), QByteArray());
    // The cap counts inflated bytes, whatever the size fields say.
    EXPECT_EQ(gzipSourceInflate(members, text.size()), text);
    // The cap is inclusive: exactly the text's size passes above, and one byte less fails for both
    // kinds of file.
    EXPECT_FALSE(gzipSourceInflate(members, text.size() - 1));
    EXPECT_FALSE(gzipSourceInflate(single, text.size() - 1));
}

TEST_P(GzipInflatingSourceTest, DamageFails)
{
    const QByteArray text = gzipSourceText(qsizetype(2.5 * double(gzipMemberPlainBytes)));
    const QByteArray members = gzipSourceMembers(text);
    const QByteArray single = gzipCompress(text, 6);
    QByteArray flipped = members;
    flipped[flipped.size() / 2] = char(flipped[flipped.size() / 2] ^ 0x10);
    QByteArray badCrc = single;
    // A gzip stream ends with a four-byte checksum and then a four-byte size, so the sixth byte
    // from the end belongs to the checksum.
    badCrc[badCrc.size() - 6] = char(badCrc[badCrc.size() - 6] ^ 1);
    QByteArray badSize = members;
    // The size is stored with its lowest byte first, so this bit of the last byte changes the
    // claimed size by 2^24.
    badSize[badSize.size() - 1] = char(badSize[badSize.size() - 1] ^ 1);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {
        {"not gzip", text.left(4096)},
        {"members cut in the middle", members.left(members.size() / 2)},
        {"members cut by one byte", members.chopped(1)},
        {"one stream cut short", single.left(single.size() / 3)},
        {"one stream without its size", single.chopped(4)},
        {"trailing garbage", members + "x"},
        {"trailing zeros", single + QByteArray(8, '\0')},
        {"a flipped byte", flipped},
        {"a wrong checksum", badCrc},
        {"a wrong size field", badSize},
    };
    // Complete members before the damage do not help: even one stray byte after a valid file makes
    // the whole read fail.
    for (const auto& c : cases)
        EXPECT_FALSE(gzipSourceInflate(c.bytes)) << c.what;
}

TEST(GzipInflatingSource, DroppedPartWayWhileInflatingAhead)
{
    // The source's thread is a few members ahead, waiting for room: dropping the source stops it.
    const QByteArray text = gzipSourceText(qsizetype(6.5 * double(gzipMemberPlainBytes)));
    const QByteArray members = gzipSourceMembers(text);
    QBuffer buffer;
    buffer.setData(members);
    buffer.open(QIODevice::ReadOnly);
    for (const int reads : {0, 1, 2}) {
        // The previous source moved the buffer's position, so each pass has to rewind it.
        buffer.seek(0);
        // The source is destroyed at the end of each pass, with zero, one or two members taken, so
        // its thread must have ended before the buffer is used again.
        GzipInflatingSource source(buffer, qint64(1) << 32, true);
        std::vector<char> window(source.minimumRoom());
        QByteArray out;
        for (int i = 0; i < reads; ++i)
            out.append(window.data(), qsizetype(source.read(window.data(), window.size())));
        EXPECT_EQ(out, text.left(out.size()));
        // Each read hands over exactly one full member, since the text holds six of them and at
        // most two are read.
        EXPECT_EQ(out.size(), qsizetype(reads * gzipMemberPlainBytes));
    }
}
