/*
 * Gives the snapshot tests a round trip they can inspect at each stage. Playlists are written to
 * memory as version 3 or 4, a version 4 file can be split into its inflated parts, and files are
 * read back and turned into lines of text by dump. Comparing those lines covers entries and
 * catalogue at once, because catalogue items are named by their position in the entry list.
 * readBytes is the usual way in for tests: it reads the same bytes in three ways and expects them
 * to agree.
 */
#pragma once

// Helpers shared by the snapshot tests: writing to and reading from memory, taking files apart
// and putting them together with zlib itself (so every file is also proven readable by zlib),
// and a text dump of a playlist with its catalog for whole-playlist comparisons.

#include "core/models/playlist.h"
#include "core/models/playlist_binary_reader.h"
#include "core/models/playlist_binary_writer.h"
#include "tests/core/models/playlist_binary_blocks.h"

#include <QBuffer>
#include <QHash>
#include <QStringList>
#include <QTemporaryFile>
#include <gtest/gtest.h>
#include <zlib.h>

namespace snapshot_test {

inline QByteArray bytes(const char* hexText)
{
    return QByteArray::fromHex(QByteArray(hexText)); // blanks between digits are skipped
}

// Leaving the group out means no group at all, which is not the same as passing an empty one.
inline ChannelPtr entry(const QString& name, const QString& url, std::optional<QString> group = std::nullopt)
{
    ChannelFields c;
    c.name = name;
    c.url = url;
    c.group = std::move(group);
    return Channel::create(c);
}

// Entries go in one by one and finish comes last, as the header, catalogue and trailer follow the
// records in the file. Mind the two neighbouring string lists: the category order comes before the
// guide URLs, and the compiler would not notice a swap.
inline QByteArray writeV4(const QList<ChannelPtr>& entries, const QMap<QString, QString>& attributes = {},
                          const QStringList& order = {}, const QStringList& epgUrls = {}, qint64 omitted = 0)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    PlaylistBinaryWriter writer(buffer);
    for (const ChannelPtr& c : entries)
        writer.add(*c);
    writer.finish(attributes, order, epgUrls, omitted);
    return buffer.data();
}

inline QByteArray writeV3(const Playlist& playlist)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    writePlaylistBinarySync(buffer, playlist);
    return buffer.data();
}

// The file is taken by value because QBuffer works on the array it is pointed at, which must be
// changeable and live until the read is over.
inline PlaylistPtr readFromMemory(QByteArray file)
{
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    return readPlaylistBinarySync(buffer);
}

// Reads from the highest byte down, so f0 ff ff ff becomes 0xFFFFFFF0. The cast to quint8 matters:
// where char is signed, a byte such as f0 would be widened to a negative number and set all the
// higher bits. The caller makes sure that four bytes are there.
inline quint32 le32(const QByteArray& data, qsizetype at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | quint8(data[at + i]);
    return v;
}

// The blocks in [start, end) inflated with zlib, each checked to hold at most 256 KiB.
inline QByteArray logicalBytes(const QByteArray& file, qsizetype start, qsizetype end)
{
    QByteArray logical;
    // The buffer is exactly as big as a block may be, so uncompress fails with Z_BUF_ERROR on a
    // block that holds more. That is how the size limit is checked.
    QByteArray block(262144, '\0');
    qsizetype pos = start;
    while (end - pos >= 4) {
        const quint32 length = le32(file, pos);
        pos += 4;
        // Reset for each block, since uncompress takes the room available from this variable and
        // puts the size produced back into it.
        uLongf produced = uLongf(block.size());
        const int rc = uncompress(reinterpret_cast<Bytef*>(block.data()), &produced,
                                  reinterpret_cast<const Bytef*>(file.constData() + pos), uLong(length));
        EXPECT_EQ(rc, Z_OK) << "block at " << pos - 4;
        // The bytes after a block that failed cannot be trusted to begin a new one, so reading
        // stops and the check on the end position reports it too.
        if (rc != Z_OK) break;
        logical += block.left(qsizetype(produced));
        pos += length;
    }
    // Catches one to three stray bytes, too few for a length, and a last length that runs past the
    // part.
    EXPECT_EQ(pos, end) << "blocks do not end where expected";
    return logical;
}

// The three parts are inflated bytes, whereas the two positions count compressed bytes in the
// file. They cannot be used to index into the parts.
struct V4Parts {
    QByteArray entries; // magic, version and records
    QByteArray header;
    QByteArray catalog;
    qint64 headerStart = 0;
    qint64 catalogStart = 0;
};

inline V4Parts splitV4(const QByteArray& file)
{
    V4Parts parts;
    const QByteArray trailer = file.right(16);
    // The trailer is two little-endian 64-bit numbers, the header's position and then the
    // catalogue's. One loop builds both from their highest bytes down. The file must have at least
    // 16 bytes.
    for (int i = 7; i >= 0; --i) {
        parts.headerStart = parts.headerStart << 8 | quint8(trailer[i]);
        parts.catalogStart = parts.catalogStart << 8 | quint8(trailer[8 + i]);
    }
    // Each part ends where the next begins, and the catalogue ends at the trailer, so logicalBytes
    // also proves that no block crosses from one part into another.
    parts.entries = logicalBytes(file, 0, parts.headerStart);
    parts.header = logicalBytes(file, parts.headerStart, parts.catalogStart);
    parts.catalog = logicalBytes(file, parts.catalogStart, file.size() - 16);
    return parts;
}

// The quotes tell an empty text, printed as "", from an absent one, printed as a dash.
inline QString describe(const std::optional<QString>& text)
{
    return text ? u'"' + *text + u'"' : QStringLiteral("-");
}

inline QString describe(std::optional<qint64> n)
{
    return n ? QString::number(*n) : QStringLiteral("-");
}

// Every field of one entry.
inline QString describeEntry(const Channel& c)
{
    // All texts are handed to one arg call, which fills the places in a single pass. With chained
    // calls, a name that itself contains %2 would be filled in by the next one.
    QString line = QStringLiteral("%1 %2 id=%3 tvg=%4 logo=%5 group=%6 no=%7")
                       .arg(describe(c.name()), describe(c.url()), describe(c.tvgId()), describe(c.tvgName()),
                            describe(c.logo()), describe(c.group()), describe(c.number()));
    // Catch-up info whose fields are all absent still prints as -/-/-, so it differs from an entry
    // that has none.
    if (c.catchup())
        line +=
            QStringLiteral(" catchup=%1/%2/%3")
                .arg(describe(c.catchup()->type), describe(c.catchup()->days), describe(c.catchup()->source));
    for (auto h = c.headers().cbegin(); h != c.headers().cend(); ++h)
        line += QStringLiteral(" h:%1=%2").arg(h.key(), h.value());
    return line + QStringLiteral(" country=%1 lang=%2").arg(describe(c.country()), describe(c.language()));
}

// Every field of every entry and the whole catalog, entries and series named by position.
inline QStringList dump(const Playlist& p)
{
    QStringList lines;
    lines << QStringLiteral("omitted %1 epg [%2] order [%3]")
                 .arg(p.omitted())
                 .arg(p.epgUrls().join(u','), p.categoryOrder().join(u','));
    for (auto it = p.attributes().cbegin(); it != p.attributes().cend(); ++it)
        lines << QStringLiteral("attr %1=%2").arg(it.key(), it.value());

    // Keyed by address, not by content: two entries with equal fields keep their own positions,
    // and a catalogue that pointed at copies would show up as -1.
    QHash<const Channel*, qsizetype> position;
    for (qsizetype i = 0; i < p.channels().size(); ++i) {
        position.insert(p.channels()[i].get(), i);
        lines << QString::number(i) + QStringLiteral(": ") + describeEntry(*p.channels()[i]);
    }
    auto positions = [&](const QList<ChannelPtr>& list) {
        QStringList out;
        for (const ChannelPtr& c : list)
            out << QString::number(position.value(c.get(), -1));
        return out.join(u' ');
    };
    const Catalog& catalog = p.catalog();
    lines << QStringLiteral("live: ") + positions(catalog.live);
    for (const auto& c : catalog.liveCategories)
        lines << QStringLiteral("live %1: %2").arg(describe(c.name), positions(c.items));
    lines << QStringLiteral("movies: ") + positions(catalog.movies);
    for (const auto& c : catalog.movieCategories)
        lines << QStringLiteral("movies %1: %2").arg(describe(c.name), positions(c.items));
    // Filled while the series are listed, so that loop has to run before the series categories
    // look their items up.
    QHash<const Series*, qsizetype> seriesPosition;
    for (qsizetype i = 0; i < catalog.series.size(); ++i) {
        const Series& s = *catalog.series[i];
        seriesPosition.insert(&s, i);
        QStringList episodes;
        for (const Episode& e : s.episodes)
            episodes << QStringLiteral("%1:%2x%3")
                            .arg(position.value(e.channel.get(), -1))
                            .arg(describe(e.season), describe(e.episode));
        lines << QStringLiteral("series %1 [%2] logo=%3: %4")
                     .arg(describe(s.title), s.groups.join(u','), describe(s.logo), episodes.join(u' '));
    }
    for (const auto& c : catalog.seriesCategories) {
        QStringList items;
        for (const SeriesPtr& s : c.items)
            items << QString::number(seriesPosition.value(s.get(), -1));
        lines << QStringLiteral("series %1: %2").arg(describe(c.name), items.join(u' '));
    }
    return lines;
}

// A playlist with every kind of field: live channels, movies and series, groups shared between
// kinds, entries without a group, guide names equal to, unlike or missing from the name,
// headers, catch-up, country and language, non-ASCII texts and a preferred category order.
// The file read from memory, and also from a file on disk, whose blocks are inflated ahead on
// another thread: both must read the same playlist, or both nothing.
inline PlaylistPtr readBytes(QByteArray file)
{
    // The memory read gets its own copy, as the same bytes are needed again for the file on disk.
    const PlaylistPtr read = readFromMemory(file);
    QTemporaryFile onDisk;
    EXPECT_TRUE(onDisk.open());
    EXPECT_EQ(onDisk.write(file), file.size());
    EXPECT_TRUE(onDisk.flush() && onDisk.seek(0));
    const PlaylistPtr fromDisk = readPlaylistBinarySync(onDisk);
    // Nothing is dumped until both results are known to exist. For a damaged file the agreement
    // wanted is that both are null.
    EXPECT_EQ(read == nullptr, fromDisk == nullptr);
    if (read && fromDisk) {
        EXPECT_EQ(dump(*read), dump(*fromDisk));
    }
    // Told of the live entries as they are decoded: the same playlist, or nothing, all the same.
    EXPECT_TRUE(onDisk.seek(0));
    // Counts the live entries told so far. Each run has to start where the one before it ended,
    // with no gap and no repeat.
    qsizetype told = 0;
    const PlaylistPtr followed =
        readPlaylistBinarySync(onDisk, [&told](qsizetype, qsizetype from, const QList<ChannelPtr>& run) {
            EXPECT_EQ(from, told);
            told += run.size();
        });
    EXPECT_EQ(read == nullptr, followed == nullptr);
    if (read && followed) {
        EXPECT_EQ(dump(*read), dump(*followed));
    }
    // The other two reads serve only for comparison. Callers go on with the one made from memory.
    return read;
}

// The order of the entries matters, as tests refer to them by position: 0 and 1 are live, 2 to 4
// movies, 5 to 8 series, 9 live again and 10 one more episode. Append new ones at the end.
inline std::shared_ptr<const Playlist> variedPlaylist()
{
    QList<ChannelPtr> list;
    ChannelFields full;
    full.name = QStringLiteral("España 1 HD");
    full.url = QStringLiteral("http://h/live/u/p/1.ts");
    full.tvgId = QStringLiteral("es1.es");
    // An equal guide name is what makes the writer use its same-name marker, which the reader test
    // looks for.
    full.tvgName = full.name;
    full.logo = QStringLiteral("http://logo/1.png");
    full.group = QStringLiteral("Noticias");
    full.number = 1;
    full.catchup =
        std::make_shared<CatchupInfo>(CatchupInfo{QStringLiteral("xc"), 7, QStringLiteral("http://c/{utc}")});
    full.headers = {{QStringLiteral("User-Agent"), QStringLiteral("UA/1")},
                    {QStringLiteral("Referer"), QStringLiteral("r")}};
    full.country = QStringLiteral("ES");
    full.language = QStringLiteral("Spanish");
    list << Channel::create(full);

    ChannelFields other;
    other.name = QStringLiteral("Другой");
    other.url = QStringLiteral("rtmp://x/2");
    other.tvgName = QStringLiteral("Drugoy");
    // Empty texts and the number 0 are set here next to entries that leave those fields alone, so
    // a round trip that confuses empty with absent changes the dump.
    other.tvgId = QString();
    other.logo = QString();
    other.number = 0;
    other.country = QStringLiteral("RU");
    list << Channel::create(other);

    // "Noticias" now holds a movie as well as the first live channel. The "Dark" episodes come out
    // of order and in two groups, and the plain "Dark" at position 8 has no marker, yet is
    // expected as the first episode of its series.
    list << entry(QStringLiteral("Film A (2001)"), QStringLiteral("http://h/movie/u/p/10.mkv"),
                  QStringLiteral("Action"))
         << entry(QStringLiteral("Film B"), QStringLiteral("http://h/movie/u/p/11.mp4"))
         << entry(QStringLiteral("Film C"), QStringLiteral("http://h/movie/u/p/12.mp4"),
                  QStringLiteral("Noticias"))
         << entry(QStringLiteral("Dark S01E02"), QStringLiteral("http://h/series/u/p/20.mkv"),
                  QStringLiteral("Drama"))
         << entry(QStringLiteral("Dark S01E01"), QStringLiteral("http://h/series/u/p/21.mkv"),
                  QStringLiteral("Crime"))
         << entry(QStringLiteral("Other 1x01"), QStringLiteral("http://h/series/u/p/22.mkv"))
         << entry(QStringLiteral("Dark"), QStringLiteral("http://h/series/u/p/23.mkv"))
         << entry(QStringLiteral("Sport"), QStringLiteral("http://h/live/u/p/3.ts"),
                  QStringLiteral("Deportes"));
    // Of the two "Other" episodes only this later one has a logo, so the series' logo cannot
    // simply be read off its first entry.
    ChannelFields withLogo =
        entry(QStringLiteral("Other 1x02"), QStringLiteral("http://h/series/u/p/24.mkv"))->fields();
    withLogo.logo = QStringLiteral("http://logo/other.png");
    list << Channel::create(withLogo);

    return std::make_shared<const Playlist>(
        list, 4, QStringList{QStringLiteral("http://g/1"), QStringLiteral("http://g/2")},
        QMap<QString, QString>{{QStringLiteral("url-tvg"), QStringLiteral("http://g/1")},
                               {QStringLiteral("x"), QStringLiteral("ü")}},
        QStringList{QStringLiteral("Drama"), QStringLiteral("Deportes"), QStringLiteral("Missing")});
}

// The playlist's own catalogue is not handed over. The one in the file is worked out by the writer
// from the entries, which makes comparing the two dumps a real test.
inline QByteArray writeV4(const Playlist& p)
{
    return writeV4(p.channels(), p.attributes(), p.categoryOrder(), p.epgUrls(), p.omitted());
}

} // namespace snapshot_test
