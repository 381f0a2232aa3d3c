/*
 * Checks three kinds of stored state: whether the organizer starts switched on, the cached
 * profiles of each playlist, and the log of what was watched. The tests fill a MemoryStore or a
 * temporary directory, run the operation, then read the raw keys or file names back, so the
 * storage format itself is asserted. Sources are told apart by an id inside the key, file name or
 * log, and the removal tests also look at what happens to the neighbouring ids.
 */
#include <QDir>
#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/organize/channel_organizer.h"
#include "app/habits/viewing_habits_controller.h"
#include "app/stores/memory_store.h"
#include "core/organize/channel_classifier.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

TEST(ChannelOrganizer, InstallDefaultTurnsTheOrganizerOnOnlyForANewInstallation)
{
    const struct {
        const char* name;
        QList<std::pair<QString, QString>> stored;
        QString expected;
    } cases[] = {
        {"playlists stored", {{"sources", "[]"}}, "off"},
        {"a selected playlist stored", {{"selected_source", "0123456789ABCDEF"}}, "off"},
        {"a new installation", {{"lite_mode", "on"}}, "on"},
        {"already chosen", {{"organizer_enabled", "on"}, {"sources", "[]"}}, "on"},
        {"an odd stored value", {{"organizer_enabled", "maybe"}}, "maybe"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryStore store;
        for (const auto& [key, value] : c.stored)
            runTask(store.setString(key, value));
        // An existing "sources" or "selected_source" marks an old installation and gives "off";
        // unrelated keys such as "lite_mode" do not. A value already under "organizer_enabled" is
        // kept as it is, even "maybe".
        runTask(ChannelOrganizer::applyInstallDefault(store));
        EXPECT_EQ(store.getString("organizer_enabled"), c.expected);
    }
}

class OrganizerFilesTest : public TempDirTest {
protected:
    // The same index gives the same name and URL, so channels(2) is the start of channels(3) and
    // differs from it only in length.
    static QList<ChannelPtr> channels(int count)
    {
        QList<ChannelPtr> list;
        for (int i = 0; i < count; ++i) {
            ChannelFields fields;
            fields.name = QStringLiteral("MX: Canal %1 HD").arg(i);
            fields.url = QStringLiteral("http://panel.test/live/u/p/%1.ts").arg(i);
            list.append(Channel::create(fields));
        }
        return list;
    }
};

TEST_F(OrganizerFilesTest, ForgettingASourceRemovesOnlyItsEditsAndProfiles)
{
    auto store = std::make_shared<MemoryStore>();
    auto cache = std::make_shared<FileOrganizerProfileCache>(path("playlists"));
    ChannelOrganizer organizer(store, cache);
    runTask(store->setString("organizer_edits_AAA", "{}"));
    // "AAA" is also the start of "AAAB", so a removal that matched the bare id as a prefix would
    // wrongly take this key and its profile file.
    runTask(store->setString("organizer_edits_AAAB", "{}"));
    const QList<ChannelPtr> list = channels(3);
    const ChannelProfileList profiles = classifyChannels(list);
    cache->write("AAA_0123456789ab", list, profiles);
    cache->write("AAAB_0123456789ab", list, profiles);
    // The playlist's own snapshot carries the same id but is not the organizer's file, so it has
    // to survive.
    writeFile("playlists/playlist_AAA_0123456789ab.vlist", "snapshot");
    // Without a hit here, the empty read after the removal would prove nothing.
    ASSERT_EQ(cache->read("AAA_0123456789ab", list), profiles);
    // Profiles of another list are not handed out.
    EXPECT_EQ(cache->read("AAA_0123456789ab", channels(2)), std::nullopt);

    runTask(organizer.forgetSource("AAA"));
    EXPECT_FALSE(store->getString("organizer_edits_AAA"));
    EXPECT_TRUE(store->getString("organizer_edits_AAAB"));
    // QDir sorts by name unless told otherwise, so the expected names stand in alphabetical order.
    EXPECT_EQ(QDir(path("playlists")).entryList(QDir::Files),
              (QStringList{"organized_AAAB_0123456789ab.json.gz", "playlist_AAA_0123456789ab.vlist"}));
    EXPECT_EQ(cache->read("AAA_0123456789ab", list), std::nullopt);
}

TEST_F(OrganizerFilesTest, ANewPlaylistUrlReplacesTheSourcesOldProfileFile)
{
    FileOrganizerProfileCache cache(path("playlists"));
    const QList<ChannelPtr> list = channels(1);
    const ChannelProfileList profiles = classifyChannels(list);
    cache.write("AAA_111111111111", list, profiles);
    writeFile("playlists/organized_AAA_111111111111.json.gz.tmp", "left over");
    cache.write("BBB_111111111111", list, profiles);
    // The part before the underscore names the source. Writing AAA under a new suffix drops its
    // old file and the leftover .tmp, while BBB stays although it shares the old suffix.
    cache.write("AAA_222222222222", list, profiles);
    EXPECT_EQ(QDir(path("playlists")).entryList(QDir::Files),
              (QStringList{"organized_AAA_222222222222.json.gz", "organized_BBB_111111111111.json.gz"}));
    EXPECT_EQ(cache.read("BBB_111111111111", list), profiles);
    const QByteArray packed = readFile("playlists/organized_BBB_111111111111.json.gz");
    // A gzip file ends in an 8-byte checksum and length, so cutting 9 bytes also takes the last
    // byte of the compressed data.
    writeFile("playlists/organized_BBB_111111111111.json.gz", packed.left(packed.size() - 9));
    EXPECT_EQ(cache.read("BBB_111111111111", list), std::nullopt); // cut
    writeFile("playlists/organized_BBB_111111111111.json.gz", "not gzip");
    EXPECT_EQ(cache.read("BBB_111111111111", list), std::nullopt);
}

TEST(ViewingHabits, ClearingASourceKeepsTheOthersAndRemovesTheEmptyLog)
{
    auto store = std::make_shared<MemoryStore>();
    runTask(store->setString("habits_log", R"({"A":[{"k":"x","t":"2026-01-01T10:00:00.000Z"}],)"
                                           R"("B":[{"k":"y","t":"2026-01-02T10:00:00.000Z"}],"C":[]})"));
    ViewingHabitsController habits(store);
    QSignalSpy changed(&habits, &ViewingHabitsController::changed);
    EXPECT_TRUE(habits.enabled());
    EXPECT_TRUE(habits.hasData("A"));
    EXPECT_FALSE(habits.hasData("C"));

    runTask(habits.clear("A"));
    EXPECT_EQ(changed.count(), 1);
    // Clearing A also drops C, whose list was already empty.
    EXPECT_EQ(store->getString("habits_log"), R"({"B":[{"k":"y","t":"2026-01-02T10:00:00.000Z"}]})");
    runTask(habits.clear("A")); // nothing left to forget: no notice, no write
    EXPECT_EQ(changed.count(), 1);
    runTask(habits.clear("B"));
    EXPECT_EQ(changed.count(), 2);
    // With the last source gone the key itself is removed, not left as an empty object.
    EXPECT_FALSE(store->getString("habits_log"));
}
