/*
 * Proves that snapshot files read back as the playlist they were written from, and that damaged
 * ones give null. Sound files come from the real writers, or are put together from logical bytes
 * with zlib so that blocks can be cut at chosen sizes. Most tests go through readBytes, which
 * repeats each read from memory, from disk and with live entries reported, and then compare dumps.
 * The tests on repeated values and extras depend on the order of their entries, as the reader
 * treats a record by what came before it. The last test reads by path through the task interface.
 */
#include "playlist_binary_fixtures.h"

#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <vector>

using namespace snapshot_test;

namespace {

// One entry "A" at "u", and its catalog, as the pieces of a version 4 or 3 file.
const QByteArray kRecord = bytes("02 41 02 75 00 00 00 00 00 00 00");
// The record can be shared with version 3 because the two versions differ in what surrounds it,
// not in its bytes.
const QByteArray kEntries4 = bytes("56584c33 04") + kRecord;
// The last number is the count of entries and has to match the records. The one before it is the
// omitted count.
const QByteArray kHeader4 = bytes("00 00 00 00 01");
const QByteArray kCatalog = bytes("01 00 01 00 01 00  00 00  00  00");
// Version 3 puts these numbers before the records, so the whole file is one logical stream, with
// no positions to record and no trailer.
const QByteArray kStart3 = bytes("56584c33 03 00 00 00 00 00 01");

// Overwrites as many bytes as it is given, so the file keeps its length and the positions in its
// trailer stay meaningful. The patch must fit inside the file.
QByteArray patched(QByteArray file, qsizetype at, const QByteArray& with)
{
    return file.replace(at, with.size(), with);
}

} // namespace

TEST(PlaylistBinaryReader, VersionsThreeAndFourReadBackTheSamePlaylistAndCatalog)
{
    const auto original = variedPlaylist();
    const QStringList expected = dump(*original); // with the catalog built in memory
    const PlaylistPtr fromV4 = readBytes(writeV4(*original));
    const PlaylistPtr fromV3 = readBytes(writeV3(*original));
    ASSERT_TRUE(fromV4 && fromV3);
    EXPECT_EQ(dump(*fromV4), expected);
    EXPECT_EQ(dump(*fromV3), expected);

    // The same-name marker gives back the name's own text, not a copy.
    const Channel& first = *fromV4->channels().first();
    // Equal texts alone would not show this: the flag tells a shared name from a second copy of
    // the same characters.
    EXPECT_TRUE(first.tvgNameIsName());
    EXPECT_EQ(first.tvgName(), first.name());
    // Series lists and categories are read, not rebuilt: they point at the entries read.
    EXPECT_EQ(fromV4->catalog().series.first()->episodes.first().channel, fromV4->channels()[8]);
}

TEST(PlaylistBinaryReader, TextsAndRecordsCrossBlockBoundaries)
{
    QList<ChannelPtr> list;
    // With over 300 bytes each, the 2,000 entries come to more than 600,000 bytes, so many block
    // ends fall inside records.
    const QString padding(300, u'x');
    for (int i = 0; i < 2000; ++i)
        list << entry(QStringLiteral("Channel %1").arg(i), QStringLiteral("http://h/%1/").arg(i) + padding);
    // Longer than a whole block, with two-byte characters that a cut may split.
    QString longName;
    // Every third character is a one-byte "a", the others take two bytes: 66,667 + 2 × 133,333 =
    // 333,333 bytes, more than the 262,144 of a block. The uneven pattern keeps the cut from
    // always falling between characters.
    for (int i = 0; i < 200000; ++i)
        longName += i % 3 ? u'é' : u'a';
    // Placed among the others, so that the reader must also find its way back to short records
    // afterwards.
    list.insert(700, entry(longName, QStringLiteral("u"), QStringLiteral("Long")));
    const Playlist playlist(list);

    const QByteArray v4 = writeV4(playlist);
    const V4Parts parts = splitV4(v4);
    EXPECT_GT(parts.entries.size(), 3 * 262144); // several blocks, each checked by zlib
    const PlaylistPtr fromV4 = readBytes(v4);
    const PlaylistPtr fromV3 = readBytes(writeV3(playlist));
    ASSERT_TRUE(fromV4 && fromV3);
    EXPECT_EQ(fromV4->channels()[700]->name(), longName);
    EXPECT_EQ(dump(*fromV4), dump(playlist));
    EXPECT_EQ(dump(*fromV3), dump(playlist));
}

// Countries, languages, catch-up, header names and series groups are made once and shared:
// values that alternate, repeat after others, are empty or absent, or cross a block still read
// back as they were, in versions 3 and 4. Records hold more, then fewer headers than the one
// before, a name in another place than before.
TEST(PlaylistBinaryReader, RepeatedLocalesAndSeriesGroupsReadBackAsWritten)
{
    // The sets have 0, 1, 3, 2 and 1 headers. As the map is sorted by name, User-Agent is first in
    // one set, third in the next and second in the one after, so a name remembered by its place
    // alone would be wrong.
    const QMap<QString, QString> headerSets[] = {
        {},
        {{QStringLiteral("User-Agent"), QStringLiteral("UA/1")}},
        {{QStringLiteral("Origin"), QStringLiteral("o")},
         {QStringLiteral("Referer"), QStringLiteral("r")},
         {QStringLiteral("User-Agent"), QStringLiteral("UA/2")}},
        {{QStringLiteral("Referer"), QStringLiteral("r2")}, {QStringLiteral("User-Agent"), QStringLiteral("UA/1")}},
        {{QStringLiteral("Origin"), QStringLiteral("o")}},
    };
    // "ES" is both a country here and a language below, which would expose a mix-up between values
    // shared within the two fields. An empty and an absent value stand side by side for the same
    // reason.
    const std::optional<QString> countries[] = {QStringLiteral("ES"), QStringLiteral("DE"), QString(),
                                                std::nullopt, QStringLiteral("\uFEFFÑ")};
    const std::optional<QString> languages[] = {QStringLiteral("Español"), std::nullopt, QStringLiteral("ES"),
                                                QString()};
    const QString padding(200, u'p');
    QList<ChannelPtr> list;
    // Each field repeats at its own pace: countries every 5 entries, groups every 7, catch-up
    // every 3, headers and languages in short runs. Values therefore meet in ever new combinations
    // instead of changing together.
    for (int i = 0; i < 6000; ++i) {
        ChannelFields f;
        f.name = QStringLiteral("Canal %1 ").arg(i) + padding;
        f.url = QStringLiteral("http://h/live/u/p/%1.ts").arg(i);
        f.country = countries[i % 5];
        f.language = languages[(i / 3) % 4];
        f.group = QStringLiteral("G%1").arg(i % 7);
        f.headers = headerSets[(i / 2) % 5];
        if (i % 3 == 0)
            f.catchup = std::make_shared<CatchupInfo>(CatchupInfo{
                QStringLiteral("xc"), i % 11, i % 2 ? std::optional<QString>() : QStringLiteral("s")});
        list << Channel::create(f);
    }
    // Three episodes make a show while the group changes with each entry, so every show lies in
    // both groups. Show 0 meets them as Série, Drama, Série and show 1 as Drama, Série, Drama,
    // which gives the shows different group orders.
    for (int i = 0; i < 60; ++i)
        list << entry(QStringLiteral("Show %1 S01E0%2").arg(i / 3).arg(i % 3 + 1),
                      QStringLiteral("http://h/series/u/p/%1.mkv").arg(i),
                      i % 2 ? QStringLiteral("Drama") : QStringLiteral("Série"));
    const Playlist playlist(list);
    const QStringList expected = dump(playlist);
    for (const QByteArray& file : {writeV4(playlist), writeV3(playlist)}) {
        const PlaylistPtr read = readBytes(file);
        ASSERT_TRUE(read);
        EXPECT_EQ(dump(*read), expected);
    }
}

namespace {

// The logical stream deflated in blocks of the given sizes, taken in turn.
QByteArray blocksCutInTurn(const QByteArray& logical, const std::vector<int>& sizes)
{
    // Sizes {3, 17} give blocks of 3, 17, 3, 17 bytes and so on, with the last one cut short by
    // the end of the data. Each size must be above zero, or the loop would never advance, and at
    // most 262,144, or zlibBlocks would split the piece again.
    QByteArray out;
    size_t turn = 0;
    for (qsizetype at = 0; at < logical.size();) {
        const int size = sizes[turn++ % sizes.size()];
        out += zlibBlocks(logical.mid(at, size));
        at += size;
    }
    return out;
}

} // namespace

// An entry's own catch-up template and header values are read where they lie, not copied: a
// record cut into many blocks still reads back whole, whichever of its texts a cut falls in
// or splits, and however many blocks it spans (more than are kept then).
TEST(PlaylistBinaryReader, OwnTextsReadBackWhereverBlocksAreCut)
{
    QList<ChannelPtr> list;
    for (int i = 0; i < 150; ++i) {
        ChannelFields f;
        f.name = QStringLiteral("Canal %1").arg(i);
        f.url = QStringLiteral("http://h.example/live/u/p/%1.ts").arg(i);
        f.catchup = std::make_shared<const CatchupInfo>(CatchupInfo{
            QStringLiteral("default"), 7, QStringLiteral("http://h.example/timeshift/{utc}/%1ñ.ts").arg(i)});
        f.headers.insert(QStringLiteral("Referer"), QStringLiteral("http://r.example/%1").arg(i % 4));
        // Every tenth entry gets a value of more than 900 bytes, which spans more than 900 blocks
        // when they hold one byte each. The others stay short, so both cases occur in one file.
        f.headers.insert(QStringLiteral("User-Agent"), i % 10 == 3 ? QString(900, u'a') + QString::number(i)
                                                                   : QStringLiteral("UA/1 device/%1").arg(i));
        // Between none and six more headers are added, so the number of texts changes from record
        // to record.
        for (int h = 0; h < i % 7; ++h)
            f.headers.insert(QStringLiteral("X-%1").arg(h), QStringLiteral("v%1-%2").arg(h).arg(i));
        list << Channel::create(f);
    }
    const Playlist playlist(list);
    const QStringList expected = dump(playlist);
    const V4Parts parts = splitV4(writeV4(playlist));
    // With {1} every byte is a block of its own and each text longer than that is split. The mixed
    // sizes move the cuts along, so that they fall in different fields from one record to the
    // next.
    const std::vector<int> cuts[] = {{1}, {3, 17}, {29, 5, 64}, {101}, {700, 2}};
    for (const std::vector<int>& sizes : cuts) {
        QByteArray file = blocksCutInTurn(parts.entries, sizes);
        // Cutting the entries anew changes their compressed length, so both positions have to be
        // taken again. The header and catalogue bytes themselves are reused as they were.
        const qint64 headerStart = file.size();
        file += zlibBlocks(parts.header);
        const qint64 catalogStart = file.size();
        file += zlibBlocks(parts.catalog) + le64(headerStart) + le64(catalogStart);
        const PlaylistPtr read = readBytes(file);
        // The first size is enough to name the failing case, as it differs in all five lists.
        ASSERT_TRUE(read) << sizes[0];
        EXPECT_EQ(dump(*read), expected) << sizes[0];
    }
}

// Most records repeat the last one's header name and catch-up mode with short texts, and are
// read in place; any other shape is read field by field. Whichever way, in any order, in the
// middle of a block or at its end, a record reads back as written.
TEST(PlaylistBinaryReader, ExtrasReadBackWhateverShapeTheyTake)
{
    struct Extras {
        const char* what;
        QMap<QString, QString> headers;
        std::optional<CatchupInfo> catchup;
    };
    const QString ua = QStringLiteral("User-Agent");
    const QString source = QStringLiteral("http://h.example/timeshift/{utc}/");
    auto text = [](qsizetype size) { return QString(size, u'x'); };
    // The order of the rows is part of the test, because a record's shape counts relative to the
    // one before it: "the same again" only means something after the first row. Lengths 126 and
    // 127 lie on either side of a limit: a text is stored with its length plus one, and 127 still
    // fits one byte of seven bits while 128 needs two.
    const Extras rows[] = {
        {"user agent and template", {{ua, "UA/1 device/1"}}, CatchupInfo{"default", 7, source + "1.ts"}},
        {"the same again", {{ua, "UA/1 device/2"}}, CatchupInfo{"default", 7, source + "2.ts"}},
        {"another header name", {{"Referer", "http://r.example/"}}, CatchupInfo{"default", 7, source}},
        {"that name again", {{"Referer", "http://r.example/2"}}, CatchupInfo{"default", 7, source}},
        {"another catch-up mode", {{ua, "UA/1"}}, CatchupInfo{"shift", 7, source}},
        {"no days", {{ua, "UA/1"}}, CatchupInfo{"shift", std::nullopt, source}},
        {"days past one byte", {{ua, "UA/1"}}, CatchupInfo{"shift", 400, source}},
        {"no template", {{ua, "UA/1"}}, CatchupInfo{"shift", 3, std::nullopt}},
        {"an empty template", {{ua, "UA/1"}}, CatchupInfo{"shift", 3, QString()}},
        {"no mode", {{ua, "UA/1"}}, CatchupInfo{std::nullopt, 3, source}},
        {"the mode back", {{ua, "UA/1"}}, CatchupInfo{"shift", 3, source}},
        {"template of 126 bytes", {{ua, "UA/1"}}, CatchupInfo{"shift", 3, text(126)}},
        {"template of 127 bytes", {{ua, "UA/1"}}, CatchupInfo{"shift", 3, text(127)}},
        {"value of 126 bytes", {{ua, text(126)}}, CatchupInfo{"shift", 3, source}},
        {"value of 127 bytes", {{ua, text(127)}}, CatchupInfo{"shift", 3, source}},
        {"an empty value", {{ua, QString()}}, CatchupInfo{"shift", 3, source}},
        {"header only", {{ua, "UA/2"}}, std::nullopt},
        {"catch-up only", {}, CatchupInfo{"shift", 3, source + "9.ts"}},
        {"two headers", {{ua, "UA/3"}, {"Referer", "http://r.example/3"}}, CatchupInfo{"shift", 3, source}},
        {"the first of those alone", {{"Referer", "http://r.example/4"}}, CatchupInfo{"shift", 3, source}},
        {"nothing", {}, std::nullopt},
        {"non-ASCII texts", {{ua, "Agente/ñ"}}, CatchupInfo{"shift", 3, source + "ñ.ts"}},
    };
    QList<ChannelPtr> list;
    // Later rounds put the first row after the last one and meet header names and modes that have
    // been seen long before.
    for (int round = 0; round < 3; ++round) {
        for (const Extras& row : rows) {
            ChannelFields f;
            f.name = QString::fromUtf8(row.what);
            // The running number gives every record its own URL, so two records that changed
            // places would show in the dump.
            f.url = QStringLiteral("http://h.example/live/u/p/%1.ts").arg(list.size());
            f.headers = row.headers;
            if (row.catchup) f.catchup = std::make_shared<const CatchupInfo>(*row.catchup);
            f.country = QStringLiteral("ES");
            list << Channel::create(f);
        }
    }
    const Playlist playlist(list);
    const QStringList expected = dump(playlist);
    const PlaylistPtr whole = readBytes(writeV4(playlist));
    ASSERT_TRUE(whole);
    EXPECT_EQ(dump(*whole), expected);
    // Cut so that records meet the end of a block at every place.
    const V4Parts parts = splitV4(writeV4(playlist));
    // Blocks of 37 bytes are shorter than many records and split them over several blocks. Those
    // of 300 and 600 can hold whole records and still end in the middle of one.
    for (const int size : {37, 300, 600}) {
        QByteArray file = blocksCutInTurn(parts.entries, {size});
        const qint64 headerStart = file.size();
        file += zlibBlocks(parts.header);
        const qint64 catalogStart = file.size();
        file += zlibBlocks(parts.catalog) + le64(headerStart) + le64(catalogStart);
        const PlaylistPtr read = readBytes(file);
        ASSERT_TRUE(read) << size;
        EXPECT_EQ(dump(*read), expected) << size;
    }
}

// The smallest file is pinned byte by byte: no records after the version, five zeros in the header
// and six in the catalogue, one for each of the lists checked below. A change to the layout shows
// here first.
TEST(PlaylistBinaryReader, EmptyPlaylist)
{
    const QByteArray file = writeV4(QList<ChannelPtr>{});
    const V4Parts parts = splitV4(file);
    EXPECT_EQ(parts.entries, bytes("56584c33 04"));
    EXPECT_EQ(parts.header, bytes("00 00 00 00 00"));
    EXPECT_EQ(parts.catalog, bytes("00 00 00 00 00 00"));

    const PlaylistPtr read = readBytes(file);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->channels().isEmpty());
    const Catalog& c = read->catalog();
    EXPECT_TRUE(c.live.isEmpty() && c.liveCategories.isEmpty() && c.movies.isEmpty() &&
                c.movieCategories.isEmpty() && c.series.isEmpty() && c.seriesCategories.isEmpty());
}

TEST(PlaylistBinaryReader, FilesWrittenByZlibReadBack)
{
    // These files owe nothing to the project's writer, so a mistake made alike in writer and
    // reader cannot hide. The first is version 4 with its trailer, the second version 3 as a
    // single stream.
    for (const QByteArray& file :
         {assembleV4(kEntries4, kHeader4, kCatalog), zlibBlocks(kStart3 + kRecord + kCatalog)}) {
        const PlaylistPtr p = readBytes(file);
        ASSERT_TRUE(p);
        ASSERT_EQ(p->channels().size(), 1);
        EXPECT_EQ(describeEntry(*p->channels()[0]), describeEntry(*entry("A", "u")));
        EXPECT_EQ(p->catalog().liveCategories.size(), 1);
    }
}

TEST(PlaylistBinaryReader, DamagedFilesGiveNothing)
{
    // Both start out sound, as the test before this one shows, so each case below fails because of
    // its own damage.
    const QByteArray v4 = assembleV4(kEntries4, kHeader4, kCatalog);
    const QByteArray v3 = zlibBlocks(kStart3 + kRecord + kCatalog);
    const qint64 trailerAt = v4.size() - 16;
    // This works because every part is small enough for one block: a part's start plus four length
    // bytes plus that length is the start of the next part.
    const qint64 headerAt = 4 + le32(v4, 0);
    const qint64 catalogAt = headerAt + 4 + le32(v4, headerAt);
    QByteArray badZlib = v3;
    // Changes one byte in the middle of the compressed data and leaves the length before it alone,
    // so the damage can only be noticed while inflating.
    badZlib[4 + le32(v3, 0) / 2] = char(badZlib[4 + le32(v3, 0) / 2] ^ 0x5A);

    // Numbers are stored seven bits to a byte, lowest first. The huge string length is thus 0x20
    // shifted by 35, or 2^40, far more than the file holds, and the huge entry count is 2^63 - 1.
    // Counts like these must be refused without making room for them first. The omitted count of
    // 2^64 - 1 does fit 64 bits, but would turn negative in a qint64.
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"empty file", QByteArray()},
        {"bad magic", assembleV4(bytes("56584c34 04") + kRecord, kHeader4, kCatalog)},
        {"version 5", assembleV4(bytes("56584c33 05") + kRecord, kHeader4, kCatalog)},
        {"version 4 cut to 15 bytes", v4.left(15)},
        {"short trailer", v4.left(v4.size() - 8)},
        {"trailer past the end", patched(v4, trailerAt + 8, le64(trailerAt + 1))},
        {"header after the catalog", patched(v4, trailerAt, le64(catalogAt + 1))},
        {"negative header position", patched(v4, trailerAt, le64(-4))},
        {"header position inside a block", patched(v4, trailerAt, le64(headerAt + 3))},
        {"truncated block", v3.left(v3.size() - 5)},
        {"block length beyond the file", patched(v3, 0, bytes("f0ffffff"))},
        {"bad zlib data", badZlib},
        {"catalog missing", assembleV4(kEntries4, kHeader4, QByteArray())},
        {"more entries than records", assembleV4(kEntries4, bytes("00 00 00 00 02"), kCatalog)},
        {"huge entry count",
         zlibBlocks(bytes("56584c33 03 00 00 00 00 00 ffffffffffffffff7f") + kRecord + kCatalog)},
        {"huge list count", zlibBlocks(bytes("56584c33 03 ffffffff0f"))},
        {"huge string length", assembleV4(bytes("56584c33 04 8080808080 20") + kRecord, kHeader4, kCatalog)},
        {"varint past 64 bits", assembleV4(bytes("56584c33 04 ffffffffffffffffff7f"), kHeader4, kCatalog)},
        {"required name absent",
         assembleV4(bytes("56584c33 04 00 02 75 00 00 00 00 00 00 00"), kHeader4, kCatalog)},
        {"unknown group number",
         assembleV4(bytes("56584c33 04 02 41 02 75 00 00 00 00 02 02 47 00 00"), kHeader4, kCatalog)},
        {"group beyond the table",
         zlibBlocks(kStart3 + bytes("02 41 02 75 00 00 00 00 01 00 00") + kCatalog)},
        {"live position out of range", assembleV4(kEntries4, kHeader4, bytes("01 01 00 00 00 00 00"))},
        {"category position out of range",
         assembleV4(kEntries4, kHeader4, bytes("00 01 00 01 05 00 00 00 00"))},
        {"episode position out of range",
         assembleV4(kEntries4, kHeader4, bytes("00 00 00 00 01 02 44 00 00 01 01 00 00 00"))},
        {"series category item out of range",
         assembleV4(kEntries4, kHeader4, bytes("00 00 00 00 00 01 00 01 00"))},
        {"omitted beyond 63 bits",
         assembleV4(kEntries4, bytes("00 00 00 ffffffffffffffffff01 01"), kCatalog)},
    };
    // readBytes also demands that the reads from disk give nothing, so a block inflated ahead on
    // the other thread must not hide the damage.
    for (const auto& [what, file] : cases)
        EXPECT_EQ(readBytes(file), nullptr) << what;
}

// The live entries are told in runs as they are decoded, in list order: the live list of the
// catalogue, whichever version holds it.
TEST(PlaylistBinaryReader, LiveEntriesAreToldInRunsAsTheyAreDecoded)
{
    // Every third entry is a movie: 3,333 of the 10,000, which leaves 6,667 live ones. The
    // positions told must count the live entries alone and skip the movies between them.
    QList<ChannelPtr> entries;
    for (int i = 0; i < 10000; ++i)
        entries.append(i % 3 == 2 ? entry(QStringLiteral("Movie %1").arg(i), QStringLiteral("http://h/movie/u/p/%1.mp4").arg(i))
                                   : entry(QStringLiteral("Live %1").arg(i), QStringLiteral("http://h/live/u/p/%1.ts").arg(i)));
    const Playlist playlist(entries);
    for (const QByteArray& file : {writeV3(playlist), writeV4(entries)}) {
        QByteArray bytes = file;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QList<ChannelPtr> told;
        std::vector<qsizetype> runs;
        const PlaylistPtr read =
            readPlaylistBinarySync(buffer, [&](qsizetype most, qsizetype from, const QList<ChannelPtr>& run) {
                // The first argument is an upper bound, not the live count. It covers all 10,000
                // entries, as the kinds are not known before the records are decoded.
                EXPECT_GE(most, 10000);
                // Checked before the run is added, when the entries gathered so far are exactly
                // those ahead of it.
                EXPECT_EQ(from, told.size());
                told += run;
                runs.push_back(run.size());
            });
        ASSERT_TRUE(read);
        ASSERT_EQ(read->catalog().live.size(), 6667);
        EXPECT_EQ(told, read->catalog().live);
        // A run is told once it has 4,096 entries, and what is left follows at the end: 6,667 -
        // 4,096 = 2,571.
        EXPECT_EQ(runs, (std::vector<qsizetype>{4096, 2571}));
    }
}

// A decoder that takes U+FEFF at the start of its input for an encoding mark would drop it. Each
// text is decoded by itself, so name, URL and group are all at risk and all are checked.
TEST(PlaylistBinaryReader, TextsKeepALeadingByteOrderMark)
{
    const QString name = QStringLiteral("\uFEFFA");
    const QString group = QStringLiteral("\uFEFFG");
    const Playlist playlist({entry(name, QStringLiteral("\uFEFFu"), group)});
    for (const QByteArray& file : {writeV4(playlist), writeV3(playlist)}) {
        const PlaylistPtr read = readBytes(file);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->channels()[0]->name(), name);
        EXPECT_EQ(read->channels()[0]->url(), QStringLiteral("\uFEFFu"));
        EXPECT_EQ(read->channels()[0]->group(), group);
    }
}

TEST(PlaylistBinaryReader, ATextLongerThanAnyLineIsRefused)
{
    // 49 MiB of one letter compress to a few hundred KiB: the reader must not take it.
    const qsizetype size = qsizetype(49) << 20;
    QByteArray record = bytes("56584c33 04");
    // A text is stored as its length plus one, which leaves zero free to mean that it is absent.
    // Here that is 51,380,225, written as the bytes 81 80 c0 18, where the high bit says that
    // another byte follows.
    quint64 code = quint64(size) + 1;
    while (code >= 0x80) {
        record += char(0x80 | (code & 0x7F));
        code >>= 7;
    }
    record += char(code);
    record += QByteArray(size, 'a');
    // The rest of the record is the same as in kRecord, and the header and catalogue are sound, so
    // only the length of the name can be the reason for the refusal.
    record += bytes("02 75 00 00 00 00 00 00 00");
    EXPECT_EQ(readBytes(assembleV4(record, kHeader4, kCatalog, 1)), nullptr);
}

class PlaylistBinaryReaderFile : public TempDirTest {};

TEST_F(PlaylistBinaryReaderFile, ReadsOnAWorkerAndGivesTheFinishedPlaylist)
{
    const auto original = variedPlaylist();
    const QString path = writeFile(QStringLiteral("playlist_x.vlist"), writeV4(*original));
    const PlaylistPtr read = runTask(readPlaylistBinary(path));
    ASSERT_TRUE(read);
    EXPECT_EQ(dump(*read), dump(*original));

    // The local variable path hides the fixture's method of that name, hence this->. A file that
    // does not exist gives null, just as a damaged one does.
    EXPECT_EQ(runTask(readPlaylistBinary(this->path(QStringLiteral("missing.vlist")))), nullptr);
    // Keeping only the first 100 bytes cuts off the trailer, without which the parts of a version
    // 4 file cannot be found.
    const QString damaged = writeFile(QStringLiteral("damaged.vlist"), writeV4(*original).left(100));
    EXPECT_EQ(runTask(readPlaylistBinary(damaged)), nullptr);
}
