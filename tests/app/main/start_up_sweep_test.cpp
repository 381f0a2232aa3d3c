#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "app/stores/app_data.h"
#include "core/snapshots/playlist_snapshot_stream.h"
#include "core/util/whole_file.h"
#include "main_window_fixture.h"

namespace {
QStringList temporaryFilesIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.tmp")}, QDir::Files);
}
} // namespace

TEST_F(MainWindowTest, TheStartDeletesWhatAKilledWriteLeftAndSparesALiveWriter)
{
    const QString playlists = QDir(appCacheDirectory()).filePath(QStringLiteral("playlists"));
    const QString snapshot = QDir(playlists).filePath(QStringLiteral("playlist_src_0123456789ab.vlist"));
    writeWholeFile(snapshot, "a snapshot in place");
    // Beside it, the temporary file of a download killed two hours ago.
    const QString stale = snapshot + QStringLiteral(".00112233445566778899aabb.tmp");
    writeWholeFile(stale, "half a snapshot");
    {
        QFile file(stale);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(-2 * 3600),
                                     QFileDevice::FileModificationTime));
    }
    // And a download of the same list writing right now.
    std::unique_ptr<PlaylistSnapshotStream> live = PlaylistSnapshotStream::open(snapshot);
    ASSERT_TRUE(live);
    ASSERT_EQ(temporaryFilesIn(playlists).size(), 2);

    ASSERT_TRUE(start());

    EXPECT_FALSE(QFileInfo::exists(stale));
    EXPECT_TRUE(QFileInfo::exists(snapshot));
    EXPECT_EQ(temporaryFilesIn(playlists).size(), 1);
    // The live writer finishes undisturbed and puts its snapshot in place.
    EXPECT_TRUE(live->commit({}, {}, {}, 0));
    EXPECT_TRUE(temporaryFilesIn(playlists).isEmpty());
    EXPECT_NE(readWholeFile(snapshot), QByteArray("a snapshot in place"));
}

// Every writer's temporary files are named in one place that the sweep reads, and every folder
// the program writes is swept: an old temporary of each goes, the live files stay.
TEST_F(MainWindowTest, TheStartSweepsTheTemporaryFilesOfEveryWriter)
{
    const QString cache = appCacheDirectory();
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QString config = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
    const QString hex = QStringLiteral("00112233445566778899aabb");
    const QStringList live = {
        cache + "/playlists/playlist_src_0123456789ab.vlist",
        cache + "/playlists/organized_src.json.gz",
        cache + "/media/series_h_8080_12.json.gz",
        cache + "/epg/epg_src.json.gz",
        cache + "/categories/categories_h_8080.json.gz",
        data + "/engine/engine.json",
        // The downloads folder holds the user's own files: not swept.
        data + "/downloads/Film.mkv." + hex + ".tmp",
    };
    const QStringList stale = {
        cache + "/playlists/playlist_src_0123456789ab.vlist." + hex + ".tmp",
        cache + "/playlists/organized_src.json.gz.tmp",
        cache + "/playlists/organized_src.json.gz." + hex + ".tmp",
        cache + "/media/series_h_8080_12.json.gz." + hex + ".tmp",
        cache + "/epg/epg_src.json.gz." + hex + ".tmp",
        cache + "/categories/categories_h_8080.json.gz.tmp",
        cache + "/updates/latest.json." + hex + ".tmp",
        data + "/preferences.json." + hex + ".tmp",
        data + "/store.json.tmp",
        data + "/engine/engine.json." + hex + ".tmp",
        config + "/secrets.key." + hex + ".tmp",
    };
    const QDateTime twoHoursAgo = QDateTime::currentDateTimeUtc().addSecs(-2 * 3600);
    for (const QString& file : live + stale) {
        writeWholeFile(file, "content");
        QFile handle(file);
        ASSERT_TRUE(handle.open(QIODevice::ReadWrite));
        ASSERT_TRUE(handle.setFileTime(twoHoursAgo, QFileDevice::FileModificationTime));
    }

    ASSERT_TRUE(start());

    for (const QString& file : stale)
        EXPECT_FALSE(QFileInfo::exists(file)) << file.toStdString();
    for (const QString& file : live)
        EXPECT_TRUE(QFileInfo::exists(file)) << file.toStdString();
}

// A data folder an older version left readable by others is the user's own again after a start.
TEST_F(MainWindowTest, TheStartTightensADataFolderLeftOpenByAnOlderVersion)
{
    const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    ASSERT_TRUE(QDir().mkpath(data));
    writeWholeFile(data + "/preferences.json", "{}");
    ASSERT_TRUE(QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                QFile::ExeOther));
    ASSERT_TRUE(start());
    EXPECT_EQ(QFileInfo(data).permissions() & (QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther),
              QFile::Permissions());
}
