#include "core/epg/gzip_inflating_source.h"
#include "core/epg/gzip_member_writer.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Text like a guide's JSON, varied enough that each member compresses differently.
QByteArray memberWriterText(qsizetype bytes)
{
    static const char* const words[] = {"{\"t\":\"", "Noticias de la noche", "\",\"d\":\"", "Серия ", "أخبار ",
                                        "[1700000000000,", "null,", "documental\n", "\u00e9t\u00e9 "};
    std::mt19937 random(11);
    QByteArray text;
    while (text.size() < bytes) {
        text += words[random() % std::size(words)];
        text += QByteArray::number(int(random() % 100000));
    }
    text.truncate(bytes);
    return text;
}

// The gzip file the writer makes of the text, handed over in uneven pieces.
QByteArray memberWriterFile(const QByteArray& text, int threads, size_t piece)
{
    ByteArraySink sink;
    GzipMemberWriter writer(sink, 6, threads);
    for (qsizetype at = 0; at < text.size(); at += qsizetype(piece))
        writer.write(std::string_view(text.constData() + at,
                                      size_t(std::min<qsizetype>(qsizetype(piece), text.size() - at))));
    EXPECT_TRUE(writer.finish());
    return std::move(sink.bytes());
}

// The text of every member, or nothing when the file does not read.
std::optional<QByteArray> memberWriterInflate(const QByteArray& file)
{
    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    try {
        GzipInflatingSource source(buffer, qint64(1) << 32);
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

// Members compressed on several threads come out in order and make the very bytes one thread
// makes: empty text, less than a member, exactly one, one and a byte, and many members.
TEST(GzipMemberWriter, SeveralThreadsWriteTheSameBytesAsOne)
{
    const qsizetype member = qsizetype(gzipMemberPlainBytes);
    const struct {
        qsizetype bytes;
        size_t piece;
    } cases[] = {{0, 1}, {1000, 7}, {member, 65536}, {member + 1, 70001}, {member * 11 + 12345, 300007},
                 {member * 3, size_t(member) * 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        const QByteArray text = memberWriterText(c.bytes);
        const QByteArray one = memberWriterFile(text, 1, c.piece);
        EXPECT_EQ(memberWriterInflate(one), text);
        for (int threads : {2, 4, 7})
            EXPECT_EQ(memberWriterFile(text, threads, c.piece), one) << threads << " threads";
    }
}

// A writer dropped before it finishes, with members still compressing, stops its threads cleanly.
TEST(GzipMemberWriter, DroppedUnfinishedWithMembersInFlight)
{
    const QByteArray text = memberWriterText(qsizetype(gzipMemberPlainBytes) * 20);
    ByteArraySink sink;
    {
        GzipMemberWriter writer(sink, 6, 4);
        writer.write(std::string_view(text.constData(), size_t(text.size())));
    }
    // Only whole members, in order, reached the sink.
    const std::optional<QByteArray> inflated = memberWriterInflate(sink.bytes());
    ASSERT_TRUE(inflated);
    EXPECT_GT(inflated->size(), 0);
    EXPECT_TRUE(text.startsWith(*inflated));
}
