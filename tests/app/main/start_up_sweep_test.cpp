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
