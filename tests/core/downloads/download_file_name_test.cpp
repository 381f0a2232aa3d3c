/*
 * Checks how a title, an address and a content type turn into a file name on disk, and which
 * channel addresses may be downloaded at all. Most tests walk a table of inputs and expected
 * answers and print the input when a row fails. Names built from titles also go through a shared
 * helper that tests general properties of the name, so a new title row is held to those rules as
 * well as to its exact text.
 */
#include <gtest/gtest.h>

#include "core/downloads/download_file_name.h"
#include "core/downloads/download_record.h"
#include "core/downloads/download_support.h"

#include <QSet>

#include <cstring>

namespace {

// One plain name: nothing that leaves the folder, changes the reading direction or controls
// a terminal, and short enough for " (n)" and ".convirtiendo" under 255 bytes.
void expectPlainName(const QString& name)
{
    EXPECT_TRUE(isPlainFileName(name)) << qPrintable(name);
    EXPECT_FALSE(name.contains(u'\\')) << qPrintable(name);
    // The longest suffix counted here is 18 bytes, so the name itself may take up to 237 bytes of
    // UTF-8.
    EXPECT_LE(name.toUtf8().size() + int(strlen(" (99).convirtiendo")), 255) << qPrintable(name);
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        // The ranges are the C0 controls, DEL with the C1 controls, and the Unicode marks that
        // embed, override or isolate text direction.
        EXPECT_FALSE(u < 0x20 || (u >= 0x7F && u <= 0x9F) || (u >= 0x202A && u <= 0x202E) ||
                     (u >= 0x2066 && u <= 0x2069))
            << qPrintable(name);
    }
    // This has to be an ASSERT: back() further down must not be called on an empty string.
    ASSERT_FALSE(name.isEmpty());
    // The loop stops one short of the end so that name[i + 1] exists; the check after it covers a
    // high surrogate in last place.
    for (int i = 0; i + 1 < name.size(); ++i)
        if (name[i].isHighSurrogate()) {
            EXPECT_TRUE(name[i + 1].isLowSurrogate()) << qPrintable(name);
        }
    EXPECT_FALSE(name.back().isHighSurrogate()) << qPrintable(name);
}

} // namespace

TEST(DownloadFileNameTest, TitlesBecomeOnePlainName)
{
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // two UTF-16 units
    // "con" and "COM1" are reserved device names on Windows and get an underscore, while "COM10"
    // and "console" merely begin like one and stay as they are. A title with nothing usable left
    // becomes "video".
    const struct {
        QString extension;
        QString title;
        QString expected;
    } cases[] = {
        {".mkv", "Show S01E02", "Show - S01E02.mkv"},
        {".mkv", "Show S12E02", "Show - S12E02.mkv"},
        {".mkv", "Show S123E02", "Show - S123E02.mkv"},
        {".mp4", "<>:\"/\\|?*", "video.mp4"},
        {".mp4", "...   ...", "video.mp4"},
        {".mp4", "con", "con_.mp4"},
        {".mp4", "COM1", "COM1_.mp4"},
        {".mp4", "COM10", "COM10.mp4"},
        {".mp4", "console", "console.mp4"},
        {".mp4", "...Hidden", "Hidden.mp4"},
        {".mp4", "Why? Not", "Why Not.mp4"},
        {".mp4", "Tab\there\nand\r\nthere", "Tab here and there.mp4"},
        {".mp4", "Trailing. . .", "Trailing.mp4"},
        {".mp4", "../../etc/passwd", " .. etc passwd.mp4"},
        {".mp4", "a/b\\c", "a b c.mp4"},
        {".mp4", "..", "video.mp4"},
        {".mp4", "Evil\u202Egpj.exe", "Evil gpj.exe.mp4"},
        {".mp4", "Bell\u0007 and\u007F del\u0085 nel\u2066iso", "Bell and del nel iso.mp4"},
    };
    for (const auto& row : cases) {
        const QString name = downloadFileName(row.extension, row.title);
        EXPECT_EQ(name, row.expected) << qPrintable(row.title);
        expectPlainName(name);
    }

    // Cut at 120 units and trimmed; the episode suffix counts.
    const QString long130 = QString(119, u'a') + QStringLiteral("  bbbbbbbbbb");
    // The title has 119 + 2 + 10 = 131 units. Cutting at 120 leaves one trailing space, which is
    // then trimmed away.
    EXPECT_EQ(downloadFileName(".mp4", long130), QString(119, u'a') + ".mp4");
    // The suffix is rewritten to " - S01E02" before the cut, making 118 + 9 = 127 units; the first
    // 120 end in " -".
    const QString episode = downloadFileName(".mp4", QString(118, u'x') + " S01E02");
    EXPECT_EQ(episode, QString(118, u'x') + " -.mp4");

    // A pair straddling unit 120 is left out whole; CJK stops at 180 bytes (60 characters).
    const QString straddling = downloadFileName(".mp4", QString(119, u'a') + emoji + "tail");
    EXPECT_EQ(straddling, QString(119, u'a') + ".mp4");
    // Each of these characters takes three bytes in UTF-8, so 180 bytes hold 60 of them, well
    // before the limit of 120 units.
    const QString cjk = downloadFileName(".mp4", QString(200, QChar(0x4E2D)));
    EXPECT_EQ(cjk, QString(60, QChar(0x4E2D)) + ".mp4");
    for (const QString& name : {straddling, cjk})
        expectPlainName(name);
}

TEST(DownloadFileNameTest, UniqueNamesCountUp)
{
    // Counting starts at 2, so "a.mp4" skips the taken "a (2).mp4" and gets 3. The number goes
    // before the last dot, but a dot in first place does not start an extension, so ".hidden" gets
    // it at the end.
    QSet<QString> taken{"a.mp4", "a (2).mp4", "noext", ".hidden", "a.b.mp4"};
    const auto exists = [&taken](const QString& name) { return taken.contains(name); };
    EXPECT_EQ(uniqueFileName("free.mp4", exists), "free.mp4");
    EXPECT_EQ(uniqueFileName("a.mp4", exists), "a (3).mp4");
    EXPECT_EQ(uniqueFileName("noext", exists), "noext (2)");
    EXPECT_EQ(uniqueFileName(".hidden", exists), ".hidden (2)");
    EXPECT_EQ(uniqueFileName("a.b.mp4", exists), "a.b (2).mp4");
}

TEST(DownloadFileNameTest, ExtensionsAndContentTypes)
{
    // An extension in the path wins over the content type, and a query or fragment is not searched
    // for one: "1.MKV?token=x.mp4" gives ".mkv". Without one the type decides, ignoring case and
    // parameters, and ".mp4" is the fallback.
    const struct {
        QString url;
        std::optional<QString> type;
        QString expected;
    } extensions[] = {
        {"http://h/movie/u/p/1.MKV?token=x.mp4", std::nullopt, ".mkv"},
        {"http://h/v/film.webm#t=1", "video/mp4", ".webm"},
        {"http://h/movie/u/p/1", "Video/X-Matroska; charset=binary", ".mkv"},
        {"http://h/movie/u/p/1", "video/quicktime", ".mov"},
        {"http://h/movie/u/p/1", "video/x-msvideo", ".avi"},
        {"http://h/movie/u/p/1", "video/x-m4v", ".m4v"},
        {"http://h/movie/u/p/1", "application/octet-stream", ".mp4"},
        {"http://h/movie/u/p/1", std::nullopt, ".mp4"},
        {"not a url at all", std::nullopt, ".mp4"},
    };
    for (const auto& row : extensions)
        EXPECT_EQ(downloadExtensionFor(row.url, row.type), row.expected) << qPrintable(row.url);

    // A missing, empty or generic type is no proof against video, so it passes. Playlist types are
    // refused even when they are labelled as audio or application.
    const struct {
        std::optional<QString> type;
        bool notVideo;
    } types[] = {
        {"text/html; charset=utf-8", true},
        {"application/vnd.apple.mpegurl", true},
        {"audio/x-mpegURL", true},
        {"application/json", true},
        {" Application/XML ", true},
        {"application/xhtml+xml", true},
        {"video/mp2t", false},
        {"application/octet-stream", false},
        {"video/mp4", false},
        {"", false},
        {std::nullopt, false},
    };
    for (const auto& row : types)
        EXPECT_EQ(isNotVideoContentType(row.type), row.notVideo) << qPrintable(row.type.value_or("none"));
}

TEST(DownloadSupportTest, OnlyPlainFilesOverHttp)
{
    // The extension is judged before the path: a ".ts" under /live/ reports transportStream, not
    // live. An address without a known extension passes under /movie/ or /series/ but not under
    // /stream/. An empty block means the download is allowed.
    const struct {
        QString url;
        std::optional<DownloadBlock> block;
    } cases[] = {
        {"http://[bad", DownloadBlock::live},
        {"/relative/film.mp4", DownloadBlock::live},
        {"ftp://h/film.mp4", DownloadBlock::live},
        {"rtmp://h/live", DownloadBlock::live},
        {"http://h/live/u/p/1.m3u8", DownloadBlock::hls},
        {"https://h/list.M3U", DownloadBlock::hls},
        {"http://h/live/u/p/1.ts", DownloadBlock::transportStream},
        {"http://h/a.mts", DownloadBlock::transportStream},
        {"http://h/a.m2ts", DownloadBlock::transportStream},
        {"http://h/song.MP3", DownloadBlock::audioOnly},
        {"http://h/song.aac", DownloadBlock::audioOnly},
        {"  HTTPS://h/movie/u/p/12345  ", std::nullopt},
        {"http://h/series/u/p/777", std::nullopt},
        {"http://h/film.mkv?x=1", std::nullopt},
        {"http://h/stream/12345", DownloadBlock::live},
    };
    for (const auto& row : cases) {
        ChannelFields fields;
        fields.name = "x";
        fields.url = row.url;
        EXPECT_EQ(downloadSupportOf(*Channel::create(fields)).block, row.block) << qPrintable(row.url);
    }
}
