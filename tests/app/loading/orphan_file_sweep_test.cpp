#include <QDateTime>
#include <QFile>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "app/loading/orphan_file_sweep.h"
#include "core/snapshots/playlist_snapshot_stream.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

namespace {
const QString digest = QStringLiteral("0123456789ab");
const QString randomPart = QStringLiteral("00112233445566778899aabb");
} // namespace

class OrphanFileSweepTest : public TempDirTest {
protected:
    QDateTime now = QDateTime::currentDateTimeUtc();

    QString plant(const QString& name, qint64 ageSeconds)
    {
        const QString file = writeFile(name, "partial content with http://user:pass@panel/");
        QFile handle(file);
        handle.open(QIODevice::ReadWrite);
        handle.setFileTime(now.addSecs(-ageSeconds), QFileDevice::FileModificationTime);
        return file;
    }

    int sweep()
    {
        return runTask(sweepOrphanFiles({{path("cache")}, {path("data"), path("support")}}, now));
    }
};

TEST_F(OrphanFileSweepTest, DeletesOnlyOurOwnTemporaryFilesUntouchedForAnHour)
{
    const qint64 old = 2 * 3600;
    const qint64 fresh = 10 * 60;
    const QStringList deleted = {
        "cache/playlists/playlist_src-1_" + digest + ".vlist." + randomPart + ".tmp",
        "cache/playlists/playlist_a_b_" + digest + ".vlist.tmp",
        "cache/categories/categories_h_8080.json.gz.tmp",
        "cache/playlists/organized_src-1.json.gz.tmp",
        "cache/playlists/organized_src-1.json.gz." + randomPart + ".tmp",
        "cache/media/series_h_8080_12.json.gz." + randomPart + ".tmp",
        "cache/epg/epg_src-1.json.gz." + randomPart + ".tmp",
        "data/store.json.tmp",
        "data/store.json." + randomPart + ".tmp",
        "data/secrets.bin.tmp",
        "support/preferences.json.tmp",
    };
    const QStringList kept = {
        // Still being written, as far as anyone can tell.
        "cache/playlists/playlist_src-2_" + digest + ".vlist." + randomPart + ".tmp",
        "data/store.json.tmp.keep",
        // Not ours, or not a temporary file.
        "cache/playlists/playlist_src-1_" + digest + ".vlist",
        "cache/playlists/notes.tmp",
        "cache/playlists/playlist_src-1_" + digest + ".vlist.XYZ.tmp",
        "cache/categories/categories_h_8080.json.gz",
        "cache/categories/other.json.gz.tmp",
        "data/store.json",
        "data/unrelated.tmp",
        "elsewhere/store.json.tmp",
        // Below the support folder only the cache is ours whole: the downloads are the user's.
        "support/downloads/Film.mkv." + randomPart + ".tmp",
    };
    for (const QString& name : deleted)
        plant(name, old);
    for (const QString& name : kept)
        plant(name, name.contains("src-2") ? fresh : old);

    EXPECT_EQ(sweep(), deleted.size());
    for (const QString& name : deleted)
        EXPECT_FALSE(exists(name)) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(exists(name)) << name.toStdString();
    EXPECT_EQ(sweep(), 0);
}

TEST_F(OrphanFileSweepTest, AKilledSnapshotWriterLeavesAFileTheNextStartReclaims)
{
    const QString snapshot = path("cache/playlists/playlist_src_" + digest + ".vlist");
    {
        auto stream = PlaylistSnapshotStream::open(snapshot);
        ASSERT_TRUE(stream);
        // Killed mid-write: the writer never gets to delete its temporary file.
        QDir folder(path("cache/playlists"));
        const QStringList before = folder.entryList(QDir::Files);
        ASSERT_EQ(before.size(), 1);
        QFile::copy(folder.filePath(before.first()), folder.filePath(before.first() + ".copy"));
        stream->abort();
        QFile::rename(folder.filePath(before.first() + ".copy"), folder.filePath(before.first()));
    }
    now = now.addSecs(2 * 3600);
    EXPECT_EQ(sweep(), 1);
    EXPECT_TRUE(QDir(path("cache/playlists")).entryList(QDir::Files).isEmpty());
}

TEST_F(OrphanFileSweepTest, NarrowsTheCacheFoldersAndTheirFilesOfOlderVersions)
{
    plant("cache/playlists/playlist_src_" + digest + ".vlist", 0);
    plant("cache/categories/categories_h_8080.json.gz", 0);
    for (const char* name :
         {"cache/playlists/playlist_src_0123456789ab.vlist", "cache/categories/categories_h_8080.json.gz"})
        ASSERT_EQ(::chmod(QFile::encodeName(path(name)).constData(), 0644), 0);
    for (const char* name : {"cache/playlists", "cache/categories"})
        ASSERT_EQ(::chmod(QFile::encodeName(path(name)).constData(), 0755), 0);
    sweep();
    EXPECT_EQ(pathsNotPrivate(path()), QStringList());
}
