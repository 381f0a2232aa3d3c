/*
 * Checks that a playlist file of version 3 or 4 can be read entry by entry, with the same result
 * as the playlist in memory. Damage shows up in two places: opening gives null when the file
 * cannot be used at all, while a count that disagrees with the records raises an error only once
 * the lacking entry is asked for.
 */
#include "playlist_binary_fixtures.h"

#include "core/models/playlist_binary_scanner.h"

#include <gtest/gtest.h>

using namespace snapshot_test;

namespace {

// An empty list means a file with no entries, the single text "nothing" one that did not open;
// count is then left untouched.
QStringList scanAll(QByteArray file, qint64* count = nullptr)
{
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    auto scanner = PlaylistBinaryScanner::open(buffer);
    if (!scanner) return {QStringLiteral("nothing")};
    if (count) *count = scanner->count();
    QStringList entries;
    for (const ChannelPtr& c : scanner->channels())
        entries << describeEntry(*c);
    EXPECT_EQ(scanner->next(), nullptr);
    return entries;
}

} // namespace

TEST(PlaylistBinaryScanner, GivesTheEntriesOfBothVersionsInOrder)
{
    const auto playlist = variedPlaylist();
    QStringList expected;
    for (const ChannelPtr& c : playlist->channels())
        expected << describeEntry(*c);

    for (const QByteArray& file : {writeV4(*playlist), writeV3(*playlist)}) {
        qint64 count = -1;
        EXPECT_EQ(scanAll(file, &count), expected);
        EXPECT_EQ(count, playlist->channels().size());
    }
}

TEST(PlaylistBinaryScanner, RefusesOrRaisesOnDamage)
{
    EXPECT_EQ(scanAll(QByteArray("VXL3")), QStringList{QStringLiteral("nothing")});
    EXPECT_EQ(scanAll(writeV4(*variedPlaylist()).chopped(1)), QStringList{QStringLiteral("nothing")});

    // The header promises three entries, the records hold two: the consumer gets an error.
    const QByteArray record = bytes("02 41 02 75 00 00 00 00 00 00 00");
    // Both records are whole, so open succeeds and two reads work; only the third runs past the
    // records.
    QByteArray file =
        assembleV4(bytes("56584c33 04") + record + record, bytes("00 00 00 00 03"), QByteArray());
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadOnly);
    auto scanner = PlaylistBinaryScanner::open(buffer);
    ASSERT_TRUE(scanner);
    EXPECT_EQ(scanner->count(), 3);
    EXPECT_TRUE(scanner->next());
    EXPECT_TRUE(scanner->next());
    EXPECT_THROW(scanner->next(), PlaylistBinaryFormatError);
}
