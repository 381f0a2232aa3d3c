/*
 * Pins down the exact bytes a playlist is written as, so that a change of layout cannot pass
 * unnoticed. Small playlists are written to memory, cut into entries, header and catalog, and
 * compared with bytes given in hex. Texts start with their byte length plus one, which leaves 00
 * for an absent value and 01 for an empty one; optional numbers are shifted by one likewise.
 * Catalog lists refer to entries by position from 0, without that shift. The last test covers
 * write errors and a catalog at odds with its playlist.
 */
#include "playlist_binary_fixtures.h"

#include "core/models/playlist_binary_format.h"

#include <gtest/gtest.h>

using namespace snapshot_test;

namespace {

const QByteArray kMagic4 = bytes("56584c33 04");
const QString kLive = QStringLiteral("http://h/live/u/p/1.ts");

// The record bytes of one entry written alone in a version 4 file.
QByteArray recordOf(const ChannelPtr& c)
{
    // The entry has to be alone: group numbers are given out per file, so its record would differ
    // after another entry of the same group.
    return splitV4(writeV4({c})).entries.mid(kMagic4.size());
}

} // namespace

TEST(PlaylistBinaryWriter, SmallRecordAndWholeFileLayout)
{
    const QByteArray file = writeV4({entry("A", "u")});
    const V4Parts parts = splitV4(file);

    // After name and url come guide id, same-name marker, guide name, logo, group, number and a
    // flags byte, all zero here because nothing else is set.
    EXPECT_EQ(parts.entries, kMagic4 + bytes("02 41 02 75 00 00 00 00 00 00 00"));
    // epgUrls, attributes, categoryOrder, omitted, N
    EXPECT_EQ(parts.header, bytes("00 00 00 00 01"));
    // live: [0], one uncategorized category [0]; movies: none; series: none; series categories: none
    EXPECT_EQ(parts.catalog, bytes("01 00  01 00 01 00  00 00  00  00"));
    // One block per part: the trailer points right after the first and the second.
    EXPECT_EQ(parts.headerStart, 4 + qint64(le32(file, 0)));
    // The added 4 is the length field itself, which the stored length leaves out.
    EXPECT_EQ(parts.catalogStart, parts.headerStart + 4 + qint64(le32(file, parts.headerStart)));
}

TEST(PlaylistBinaryWriter, NewGroupWritesNumberAndNameOnlyOnFirstUse)
{
    // Group byte 01 is the first group number and 02 47 its name; 00 in that place would mean no
    // group.
    EXPECT_EQ(recordOf(entry("A", "u", QStringLiteral("G"))),
              bytes("02 41 02 75 00 00 00 00 01 02 47 00 00"));

    // Group used by the 3rd and the 7th entry: number and name in the 3rd, the number alone in the 7th.
    QList<ChannelPtr> entries;
    for (int i = 1; i <= 7; ++i)
        entries.append(entry("A", "u", i == 3 || i == 7 ? std::optional(QStringLiteral("G")) : std::nullopt));
    const QByteArray plain = bytes("02 41 02 75 00 00 00 00 00 00 00");
    const QByteArray first = bytes("02 41 02 75 00 00 00 00 01 02 47 00 00");
    const QByteArray again = bytes("02 41 02 75 00 00 00 00 01 00 00");
    const V4Parts parts = splitV4(writeV4(entries));
    EXPECT_EQ(parts.entries, kMagic4 + plain + plain + first + plain + plain + plain + again);
    // Live holds all seven entries in order, then two categories: G with entries 2 and 6, and the
    // unnamed one with 0, 1, 3, 4 and 5. The four closing zeros are empty movies, movie
    // categories, series and series categories.
    EXPECT_EQ(parts.catalog,
              bytes("07 00 01 02 03 04 05 06  02  02 47 02 02 06  00 05 00 01 03 04 05  00 00 00 00"));
}

TEST(PlaylistBinaryWriter, FieldEncodings)
{
    // record is the full expected record after set has changed the entry A with url u; what is
    // printed on failure.
    struct Case {
        const char* what;
        std::function<void(ChannelFields&)> set;
        const char* record;
    };
    // The flags byte after the number is 01 when headers or catch-up follow and 02 when country or
    // language follow. Under 01 comes the header count with its pairs and then a catch-up marker,
    // so catch-up alone still writes a zero header count. Number 300 is stored as 301, seven bits
    // at a time, low part first: 301 = 2 * 128 + 45, so 45 with the high bit set gives ad, then
    // 02.
    const std::vector<Case> cases = {
        {"guide name equal to the name: one marker byte", [](ChannelFields& c) { c.tvgName = c.name; },
         "02 41 02 75 00 01 00 00 00 00"},
        {"guide name of its own", [](ChannelFields& c) { c.tvgName = QStringLiteral("B"); },
         "02 41 02 75 00 00 02 42 00 00 00 00"},
        {"empty texts differ from absent ones",
         [](ChannelFields& c) {
             // An optional holding a null QString counts as present and empty, hence 01 rather
             // than 00 for the guide id and the logo.
             c.tvgId = QString();
             c.logo = QString();
         },
         "02 41 02 75 01 00 00 01 00 00 00"},
        {"number 0", [](ChannelFields& c) { c.number = 0; }, "02 41 02 75 00 00 00 00 00 01 00"},
        {"number 300", [](ChannelFields& c) { c.number = 300; }, "02 41 02 75 00 00 00 00 00 ad 02 00"},
        {"negative number stored as absent", [](ChannelFields& c) { c.number = -5; },
         "02 41 02 75 00 00 00 00 00 00 00"},
        {"headers without catch-up",
         [](ChannelFields& c) { c.headers.insert(QStringLiteral("K"), QStringLiteral("V")); },
         "02 41 02 75 00 00 00 00 00 00 01 01 02 4b 02 56 00"},
        {"catch-up without headers",
         [](ChannelFields& c) {
             // Days 3 become 04, the type x becomes 02 78 and the absent source 00.
             c.catchup = std::make_shared<CatchupInfo>(CatchupInfo{QStringLiteral("x"), 3, std::nullopt});
         },
         "02 41 02 75 00 00 00 00 00 00 01 00 01 02 78 04 00"},
        {"negative catch-up days stored as absent",
         [](ChannelFields& c) {
             // Catch-up is still marked as present, although its three values all end up as 00.
             c.catchup = std::make_shared<CatchupInfo>(CatchupInfo{std::nullopt, -1, std::nullopt});
         },
         "02 41 02 75 00 00 00 00 00 00 01 00 01 00 00 00"},
        {"language without country", [](ChannelFields& c) { c.language = QStringLiteral("es"); },
         "02 41 02 75 00 00 00 00 00 00 02 00 03 65 73"},
        {"UTF-8 lengths count bytes", [](ChannelFields& c) { c.name = QStringLiteral("Ñ€"); },
         "06 c3 91 e2 82 ac 02 75 00 00 00 00 00 00 00"},
    };
    for (const Case& k : cases) {
        ChannelFields c;
        // The defaults go in before set so that a case can replace them, as the UTF-8 one does
        // with the name: two characters, five bytes, prefix 06.
        c.name = QStringLiteral("A");
        c.url = QStringLiteral("u");
        k.set(c);
        EXPECT_EQ(recordOf(Channel::create(c)), bytes(k.record)) << k.what;
    }
}

TEST(PlaylistBinaryWriter, SeriesEpisodesBySeasonNumberThenFileOrder)
{
    auto ep = [](const char* name, int id) {
        return entry(QString::fromUtf8(name), QStringLiteral("http://h/series/u/p/%1.mkv").arg(id));
    };
    // Ids start at 1 but the catalog counts from 0, so id 2 is entry 1. Each episode is written as
    // position, season plus one, episode plus one: 01 03 02 is entry 1, S02E01. The lower-case
    // name joins the same series, whose title keeps the spelling Dark.
    const QByteArray file =
        writeV4({ep("Dark", 1), ep("Dark S02E01", 2), ep("Dark S01E01", 3), ep("dark s01e01", 4)});
    // live none, movies none; one series "Dark", no groups, no logo, episodes 0 (absent), 2, 3 (both
    // 1x1, file order), 1; one uncategorized series category holding series 0.
    EXPECT_EQ(splitV4(file).catalog,
              bytes("00 00  00 00  01 05 44 61 72 6b 00 00 04  00 00 00  02 02 02  03 02 02  "
                    "01 03 02  01 00 01 00"));
}

TEST(PlaylistBinaryWriter, VersionThreeHasHeaderAndGroupTableFirst)
{
    auto news = entry("N", kLive, QStringLiteral("News"));
    auto free = entry("F", QStringLiteral("u"));
    const Playlist playlist({news, free}, 2, {QStringLiteral("g")},
                            {{QStringLiteral("k"), QStringLiteral("v")}}, {QStringLiteral("News")});
    const QByteArray file = writeV3(playlist);
    // The prefix 17 is 23 in decimal, the 22 bytes of the url plus one.
    const QByteArray url = QByteArray("\x17") + kLive.toUtf8();
    // The News record carries group number 01 with no name after it, unlike a first use in version
    // 4, because the table in front already gives the name. The omitted count 2 stands unshifted
    // just before that table.
    EXPECT_EQ(
        logicalBytes(file, 0, file.size()),
        bytes("56584c33 03  01 02 67  01 02 6b 02 76  01 05 4e 65 77 73  02  01 05 4e 65 77 73  02") +
            bytes("02 4e") + url + bytes("00 00 00 00 01 00 00") + bytes("02 46 02 75 00 00 00 00 00 00 00") +
            // live [0 1]; categories News [0], uncategorized [1]; no movies, series or series categories
            bytes("02 00 01  02  05 4e 65 77 73 01 00  00 01 01  00 00  00  00"));
}

TEST(PlaylistBinaryWriter, FailuresReachTheCaller)
{
    // A device that refuses writes.
    QBuffer closed;
    // The buffer was never opened, so writing to it fails. add is expected to return normally even
    // so, and finish to report the failure.
    PlaylistBinaryWriter writer(closed);
    writer.add(*entry("A", "u"));
    EXPECT_THROW(writer.finish({}, {}, {}, 0), PlaylistBinaryWriteError);

    // A catalog that names an entry the playlist does not hold.
    auto stray = std::make_shared<Catalog>();
    // This X is an object of its own, so no position in the playlist can be given for it.
    stray->live.append(entry("X", "u"));
    const Playlist playlist({entry("A", "u")}, 0, {}, {}, {}, stray);
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // A try block instead of EXPECT_THROW lets the message be compared as well; an error of
    // another type escapes and fails the test.
    try {
        writePlaylistBinarySync(buffer, playlist);
        ADD_FAILURE() << "no error";
    } catch (const PlaylistBinaryStateError& e) {
        EXPECT_STREQ(e.what(), "Canal del reparto que no está en la lista");
    }
}
