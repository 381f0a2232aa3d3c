/*
 * Covers the playlist copies kept on disk, from the key that names a file to the cache that reads
 * it back. A stream collects entries in a temporary file and replaces the saved copy only on
 * commit, so readers meet either the old content or the new. The cache finds files by key, decodes
 * them on a worker, and converts older JSON copies on first read. A rewrite changes the groups of
 * a saved copy in place and must give way to a newer download. Most tests share a temporary folder
 * through the fixture and compare its file list to catch leftovers.
 */
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

#include "core/lists/xtream_categories.h"
#include "core/models/catalog.h"
#include "core/models/playlist_binary_reader.h"
#include "core/snapshots/legacy_playlist_snapshot.h"
#include "core/snapshots/playlist_cache_key.h"
#include "core/snapshots/playlist_snapshot_cache.h"
#include "core/snapshots/playlist_snapshot_stream.h"
#include "core/snapshots/recategorize_snapshot.h"
#include "core/sources/m3u_url_source.h"
#include "core/util/gzip.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

namespace {

ChannelPtr entry(QString name, QString url, std::optional<QString> group = std::nullopt)
{
    ChannelFields channel;
    channel.name = std::move(name);
    channel.url = std::move(url);
    channel.group = std::move(group);
    return Channel::create(channel);
}

// Two live entries and one movie. The ids 101 and 102 in the links are the ones the rewrite tests
// map to panel categories, and several tests rely on this order and on the count of three.
QList<ChannelPtr> sampleEntries()
{
    return {entry("Uno", "http://panel.example/live/u/p/101.ts", QStringLiteral("Noticias")),
            entry("Dos", "http://panel.example/live/u/p/102.ts", QStringLiteral("Deportes")),
            entry("Peli", "http://panel.example/movie/u/p/201.mp4", QStringLiteral("Cine"))};
}

// The full write path: open, add each entry, commit. Returns false if the stream cannot be opened
// or the commit fails; order lists category names that should come first.
bool writeSnapshot(const QString& path, const QList<ChannelPtr>& entries, QStringList order = {})
{
    auto stream = PlaylistSnapshotStream::open(path);
    if (!stream) return false;
    for (const ChannelPtr& channel : entries)
        stream->add(*channel);
    return stream->commit({}, order, {}, 0);
}

QStringList namesOf(const PlaylistPtr& playlist)
{
    QStringList names;
    for (const ChannelPtr& channel : playlist->channels())
        names.append(channel->name());
    return names;
}

QStringList filesIn(const QString& folder)
{
    // Lists plain files only, sorted by name, so comparisons do not depend on the order the file
    // system gives. A folder that does not exist gives an empty list.
    QStringList names = QDir(folder).entryList(QDir::Files);
    names.sort();
    return names;
}

class SnapshotCacheTest : public TempDirTest {
protected:
    QString folder() const { return path(QStringLiteral("playlists")); }
    // Built after the base class, so path() can be used here. The name must stay the same as in
    // folder(), or the file lists would be taken from another place.
    FilePlaylistSnapshotCache cache{path(QStringLiteral("playlists"))};
};

} // namespace

TEST(PlaylistCacheKey, NamesFollowTheSafeIdAndTheLinkDigest)
{
    const M3uUrlSource plain(QStringLiteral("AB12"), QStringLiteral("Lista"),
                             QStringLiteral("example.com/list.m3u"));
    const M3uUrlSource withScheme(QStringLiteral("CD34"), QStringLiteral("Otra"),
                                  QStringLiteral("http://example.com/list.m3u"));
    // The space and the slash in the id turn into underscores, since the key becomes part of a
    // file name.
    const M3uUrlSource oddId(QStringLiteral("a b/c"), QStringLiteral("Rara"),
                             QStringLiteral("http://x.example/y"));

    // The key is the id, an underscore and twelve hex digits of the link's digest.
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^AB12_[0-9a-f]{12}$")).match(playlistCacheKey(plain)).hasMatch());
    EXPECT_EQ(playlistUrlDigest(plain), playlistUrlDigest(withScheme));
    EXPECT_TRUE(playlistCacheKey(oddId).startsWith(QStringLiteral("a_b_c_")));
    EXPECT_NE(playlistUrlDigest(plain), playlistUrlDigest(oddId));
    // SHA-1 of "http://example.com/list.m3u".
    EXPECT_EQ(
        playlistUrlDigest(withScheme),
        QString::fromLatin1(QCryptographicHash::hash("http://example.com/list.m3u", QCryptographicHash::Sha1)
                                .toHex()
                                .left(12)));
}

// What follows a read runs on the reading worker with the very list the caller then gets, after
// the live entries were told as they were decoded; a damaged file follows with nothing, so what
// was told is dropped, and a missing one calls nothing.
TEST_F(SnapshotCacheTest, WhatFollowsAReadRunsOnTheWorkerWithTheListRead)
{
    const QString key = QStringLiteral("S1_0123456789ab");
    const QString snapshotPath = *cache.pathFor(key);
    // Collects what both callbacks saw. The callbacks hold a reference to it, so it has to outlive
    // the read; runTask() finishes before the struct goes out of scope.
    struct Followed {
        PlaylistPtr list;
        bool onCaller = false;
        int calls = 0;
        QList<ChannelPtr> told;
        bool toldBefore = true;
    };
    const auto follow = [](Followed& followed) {
        // Taken while the callback is being made, on the test's thread, so that the callback can
        // later tell whether it runs on another one.
        QThread* caller = QThread::currentThread();
        return [&followed, caller](const PlaylistPtr& list) {
            followed.list = list;
            followed.onCaller = QThread::currentThread() == caller;
            ++followed.calls;
        };
    };
    const auto tell = [](Followed& followed) {
        return [&followed](qsizetype, qsizetype, const QList<ChannelPtr>& run) {
            followed.told += run;
            // Turns false for good as soon as one run of entries arrives after the follow-up call.
            followed.toldBefore = followed.toldBefore && followed.calls == 0;
        };
    };
    Followed missing;
    EXPECT_FALSE(runTask(cache.readThen(key, follow(missing), tell(missing))).has_value());
    EXPECT_EQ(missing.calls, 0);
    EXPECT_TRUE(missing.told.isEmpty());

    ASSERT_TRUE(writeSnapshot(snapshotPath, sampleEntries()));
    Followed read;
    const std::optional<PlaylistSnapshot> snapshot = runTask(cache.readThen(key, follow(read), tell(read)));
    ASSERT_TRUE(snapshot.has_value());
    EXPECT_EQ(read.calls, 1);
    EXPECT_EQ(read.list, snapshot->playlist);
    EXPECT_FALSE(read.onCaller);
    EXPECT_EQ(read.told, snapshot->playlist->catalog().live);
    EXPECT_FALSE(read.told.isEmpty());
    EXPECT_TRUE(read.toldBefore);

    QFile damaged(snapshotPath);
    ASSERT_TRUE(damaged.open(QIODevice::ReadWrite));
    // Half a file still exists but cannot be read whole. That is why the follow-up is called once
    // with null here, while the missing file above led to no call.
    damaged.resize(damaged.size() / 2);
    damaged.close();
    Followed broken;
    EXPECT_FALSE(runTask(cache.readThen(key, follow(broken))).has_value());
    EXPECT_EQ(broken.calls, 1);
    EXPECT_EQ(broken.list, nullptr);
}

TEST_F(SnapshotCacheTest, CommittedStreamReadsBackWithItsSavedTime)
{
    const QString key = QStringLiteral("S1_0123456789ab");
    const QString snapshotPath = *cache.pathFor(key);
    EXPECT_EQ(QFileInfo(snapshotPath).fileName(), QStringLiteral("playlist_S1_0123456789ab.vlist"));
    EXPECT_EQ(QFileInfo(snapshotPath).absolutePath(), QFileInfo(folder()).absoluteFilePath());

    EXPECT_FALSE(runTask(cache.read(key)).has_value());
    ASSERT_TRUE(writeSnapshot(snapshotPath, sampleEntries(), {QStringLiteral("Deportes")}));
    // Only the final name is left: the commit must not leave its temporary file behind.
    EXPECT_EQ(filesIn(folder()), QStringList{QStringLiteral("playlist_S1_0123456789ab.vlist")});

    const std::optional<PlaylistSnapshot> snapshot = runTask(cache.read(key));
    ASSERT_TRUE(snapshot.has_value());
    // The saved order moves categories, not entries: the channels keep the order in which they
    // were added, although "Deportes" becomes the first live category.
    EXPECT_EQ(namesOf(snapshot->playlist), (QStringList{"Uno", "Dos", "Peli"}));
    EXPECT_EQ(snapshot->playlist->catalog().liveCategories.first().name, QStringLiteral("Deportes"));
    // The saved time is the file's own modification time, so changing that time also changes the
    // age a reader sees.
    EXPECT_EQ(snapshot->savedAt, QFileInfo(snapshotPath).lastModified());
}

TEST_F(SnapshotCacheTest, FailedOrAbortedWritesKeepTheSavedCopy)
{
    const QString snapshotPath = *cache.pathFor(QStringLiteral("S1_0123456789ab"));
    ASSERT_TRUE(writeSnapshot(snapshotPath, sampleEntries()));
    // The exact bytes are kept, to prove later that the copy was not even rewritten with equal
    // content.
    const QByteArray saved = readFile(QStringLiteral("playlists/playlist_S1_0123456789ab.vlist"));

    {
        auto stream = PlaylistSnapshotStream::open(snapshotPath);
        ASSERT_TRUE(stream);
        stream->add(*sampleEntries().first());
        stream->abort();
        // An aborted stream stays closed for good: a later commit reports failure and replaces
        // nothing.
        EXPECT_FALSE(stream->commit({}, {}, {}, 0));
    }
    {
        // The block's end destroys the stream, and the checks below rely on that to remove its
        // temporary file.
        auto stream = PlaylistSnapshotStream::open(snapshotPath);
        ASSERT_TRUE(stream);
        stream->add(*sampleEntries().first());
        // Dropped without commit: a cancelled download.
    }
    EXPECT_EQ(filesIn(folder()), QStringList{QStringLiteral("playlist_S1_0123456789ab.vlist")});
    EXPECT_EQ(readFile(QStringLiteral("playlists/playlist_S1_0123456789ab.vlist")), saved);

    // A folder that is a file: no stream, nothing thrown.
    writeFile(QStringLiteral("blocked"), "x");
    // The parent "blocked" is a plain file, so no folder can be made there and open() returns
    // null; callers must check the pointer before adding.
    EXPECT_EQ(PlaylistSnapshotStream::open(path(QStringLiteral("blocked/playlist_S1_0123456789ab.vlist"))),
              nullptr);
}

TEST_F(SnapshotCacheTest, CommitReplacesOlderLinksOfTheSameSourceOnly)
{
    const QString current = QStringLiteral("playlists/playlist_S1_aaaaaaaaaaaa");
    writeFile(current + ".json.gz", "legacy of the current link");
    writeFile(QStringLiteral("playlists/playlist_S1_bbbbbbbbbbbb.vlist"), "older link");
    writeFile(QStringLiteral("playlists/playlist_S1_bbbbbbbbbbbb.json.gz"), "older legacy");
    // A temporary file of another stream may still be in use, so the commit has to leave it alone.
    writeFile(QStringLiteral("playlists/playlist_S1_bbbbbbbbbbbb.vlist.0a1b.tmp"), "other writer");
    // This name also starts with "playlist_S1_", so a plain prefix match would delete another
    // source's copy. What follows the source id must be the digest alone.
    writeFile(QStringLiteral("playlists/playlist_S1_x_cccccccccccc.vlist"), "source S1_x");

    auto stream = PlaylistSnapshotStream::open(path(current + ".vlist"));
    ASSERT_TRUE(stream);
    // Opening deletes nothing: a failed download must not cost the saved copies.
    EXPECT_EQ(filesIn(folder()).size(), 6); // five saved files and this stream's own temporary file
    for (const ChannelPtr& channel : sampleEntries())
        stream->add(*channel);
    // Clean-up happens at this point, after the new copy is complete. It takes the older link's
    // files and also the current link's JSON copy, which the new file replaces.
    ASSERT_TRUE(stream->commit({}, {}, {}, 0));

    EXPECT_EQ(filesIn(folder()),
              (QStringList{"playlist_S1_aaaaaaaaaaaa.vlist", "playlist_S1_bbbbbbbbbbbb.vlist.0a1b.tmp",
                           "playlist_S1_x_cccccccccccc.vlist"}));
}

TEST_F(SnapshotCacheTest, RemoveDeletesExactlyTheSourcesFiles)
{
    // Unlike a commit, removal also takes temporary files, as nothing of the source is to stay.
    const QStringList own = {"playlist_a_0123456789ab.vlist", "playlist_a_ba9876543210.vlist",
                             "playlist_a_0123456789ab.json.gz", "playlist_a_0123456789ab.vlist.tmp",
                             "playlist_a_0123456789ab.vlist.f00d.tmp"};
    // Names close to those of source "a": longer ids with the same beginning, a file without a
    // digest, and one with another prefix. All of them must survive.
    const QStringList neighbours = {"playlist_a_b_0123456789ab.vlist", "playlist_ab_0123456789ab.vlist",
                                    "playlist_a_notes.txt", "categories_a.json.gz"};
    for (const QString& name : own + neighbours)
        writeFile("playlists/" + name, "x");

    runTask(cache.remove(QStringLiteral("a")));
    QStringList expected = neighbours;
    expected.sort();
    EXPECT_EQ(filesIn(folder()), expected);

    // Removing from a cache that stores nothing, or from a folder that does not exist, simply
    // finishes.
    runTask(NoPlaylistSnapshotCache().remove(QStringLiteral("a")));
    runTask(FilePlaylistSnapshotCache(path(QStringLiteral("missing"))).remove(QStringLiteral("a")));
}

TEST_F(SnapshotCacheTest, LegacyCopyIsConvertedOnceAndDeleted)
{
    // Entries are arrays read by position: name and link first, the group sixth, the number
    // seventh, extras in an optional object at the end. The other lists refer to entries by their
    // index in "ch", so "live":[0] means "Uno".
    const QByteArray legacy = R"({"v":1,
        "ch":[["Uno","http://h/live/1.ts","u1",null,null,"Noticias",5],
              ["Serie S01E02","http://h/series/2.mp4",null,null,"http://h/logo.png","Series",null,
               {"cu":["default",3,null],"h":{"User-Agent":"VLC"},"c":"ES","l":"es"}],
              ["Serie S01E01","http://h/series/1.mp4",null,null,null,"Series",null]],
        "series":[["Serie",["Series"],"http://h/logo.png",[[2,1,1],[1,1,2]]]],
        "seriesCats":[["Series",[0]]],
        "live":[0],"liveCats":[["Noticias",[0]]],
        "movies":[],"movieCats":[],
        "epg":["http://h/epg.xml"],"attrs":{"x-tvg-url":"http://h/epg.xml"},"order":["Noticias"]})";
    const QString key = QStringLiteral("L1_0123456789ab");
    // The file name carries the same key as the read below, which is how the cache finds the JSON
    // copy when there is no .vlist file.
    writeFile(QStringLiteral("playlists/playlist_L1_0123456789ab.json.gz"), gzipCompress(legacy));

    const std::optional<PlaylistSnapshot> snapshot = runTask(cache.read(key));
    ASSERT_TRUE(snapshot.has_value());
    // The converted file has taken the place of the JSON copy, so the next read goes straight to
    // it.
    EXPECT_EQ(filesIn(folder()), QStringList{QStringLiteral("playlist_L1_0123456789ab.vlist")});
    EXPECT_EQ(snapshot->savedAt, QFileInfo(*cache.pathFor(key)).lastModified());
    const Playlist& playlist = *snapshot->playlist;
    EXPECT_EQ(namesOf(snapshot->playlist), (QStringList{"Uno", "Serie S01E02", "Serie S01E01"}));
    EXPECT_EQ(playlist.epgUrls(), QStringList{QStringLiteral("http://h/epg.xml")});
    EXPECT_EQ(playlist.categoryOrder(), QStringList{QStringLiteral("Noticias")});
    const Channel& second = *playlist.channels()[1];
    EXPECT_EQ(second.headers().value(QStringLiteral("User-Agent")), QStringLiteral("VLC"));
    ASSERT_TRUE(second.catchup());
    EXPECT_EQ(second.catchup()->days, 3);
    EXPECT_EQ(second.country(), QStringLiteral("ES"));
    EXPECT_EQ(playlist.channels()[0]->number(), 5);
    ASSERT_EQ(playlist.catalog().series.size(), 1);
    // The first episode is stored as [2,1,1], and its leading 2 is an index into "ch": the entry
    // "Serie S01E01", although that one comes last in the list.
    EXPECT_EQ(playlist.catalog().series[0]->episodes[0].channel, playlist.channels()[2]);
}

TEST(LegacySnapshot, UnsoundDocumentsGiveNothing)
{
    // The flaws include another version, a live index of 0 with no entries, a missing "order", a
    // number where the name belongs, a top level that is no object, and a byte that UTF-8 does not
    // allow. The value -9.3e18 lies just below the smallest 64-bit integer, about -9.22e18.
    const char* documents[] = {
        R"({"v":2,"ch":[],"series":[],"seriesCats":[],"live":[],"liveCats":[],"movies":[],"movieCats":[],"epg":[],"attrs":{},"order":[]})",
        R"({"v":1,"ch":[],"series":[],"seriesCats":[],"live":[0],"liveCats":[],"movies":[],"movieCats":[],"epg":[],"attrs":{},"order":[]})",
        R"({"v":1,"ch":[],"series":[],"seriesCats":[],"live":[],"liveCats":[],"movies":[],"movieCats":[],"epg":[],"attrs":{}})",
        R"({"v":1,"ch":[[1,"u",null,null,null,null,null]],"series":[],"seriesCats":[],"live":[],"liveCats":[],"movies":[],"movieCats":[],"epg":[],"attrs":{},"order":[]})",
        "[1,2,3]",
        "{\"v\":1,\"ch\":[[\"\xff\",\"u\",null,null,null,null,null]]}",
        // Numbers beyond 64 bits, for a channel number, are refused rather than cast.
        R"({"v":1,"ch":[["n","u",null,null,null,null,1e300]],"series":[],"seriesCats":[],"live":[],"liveCats":[],"movies":[],"movieCats":[],"epg":[],"attrs":{},"order":[]})",
        R"({"v":1,"ch":[["n","u",null,null,null,null,-9.3e18]],"series":[],"seriesCats":[],"live":[],"liveCats":[],"movies":[],"movieCats":[],"epg":[],"attrs":{},"order":[]})",
    };
    for (const char* document : documents)
        EXPECT_EQ(playlistFromJson(QByteArray(document)), nullptr) << document;

    // The smallest accepted document: the required keys may be empty, and an additional key with
    // null does no harm.
    const char* minimal =
        R"({"v":1,"ch":[],"series":[],"seriesCats":[],"live":[],"liveCats":[],"movies":[],"movieCats":[],"epg":[],"attrs":{},"order":[],"omitted":null})";
    EXPECT_NE(playlistFromJson(QByteArray(minimal)), nullptr);
}

TEST_F(SnapshotCacheTest, LegacyCopyOfAnotherVersionStaysAndReadsNothing)
{
    writeFile(QStringLiteral("playlists/playlist_L1_0123456789ab.json.gz"), gzipCompress(R"({"v":2})"));
    writeFile(QStringLiteral("playlists/playlist_L2_0123456789ab.json.gz"), "not gzip");
    EXPECT_FALSE(runTask(cache.read(QStringLiteral("L1_0123456789ab"))).has_value());
    EXPECT_FALSE(runTask(cache.read(QStringLiteral("L2_0123456789ab"))).has_value());
    // Both files are still there: a JSON copy is deleted only after it has been converted.
    EXPECT_EQ(filesIn(folder()).size(), 2);
}

TEST_F(SnapshotCacheTest, RewriteRegroupsByPanelCategoriesOrWritesNothing)
{
    const QString snapshotPath = *cache.pathFor(QStringLiteral("X1_0123456789ab"));
    ASSERT_TRUE(writeSnapshot(snapshotPath, sampleEntries()));
    const QByteArray before = readFile(QStringLiteral("playlists/playlist_X1_0123456789ab.vlist"));
    // The first list sets the order of the live categories, B before A. The map assigns stream ids
    // to them, crosswise to the order of the entries, so the checks can tell the panel's order
    // from the entries' order.
    const XtreamCategories categories({QStringLiteral("Panel B"), QStringLiteral("Panel A")}, {}, {},
                                      {{QStringLiteral("101"), QStringLiteral("Panel A")},
                                       {QStringLiteral("102"), QStringLiteral("Panel B")}},
                                      {}, {}, {}, {}, {}, {});

    // The third argument is the number of entries the caller expects. The file holds three, so 2
    // is refused and the bytes must stay as they were.
    EXPECT_FALSE(recategorizeSnapshotSync(snapshotPath, categories, 2, {}, {}, {}, 0));
    EXPECT_EQ(readFile(QStringLiteral("playlists/playlist_X1_0123456789ab.vlist")), before);
    EXPECT_FALSE(
        recategorizeSnapshotSync(path(QStringLiteral("playlists/none.vlist")), categories, 3, {}, {}, {}, 0));

    // The order passed in gives way to the panel's own, as the check of categoryOrder() below
    // shows.
    ASSERT_TRUE(
        recategorizeSnapshotSync(snapshotPath, categories, 3, {}, {}, {QStringLiteral("ignored")}, 0));
    EXPECT_EQ(filesIn(folder()), QStringList{QStringLiteral("playlist_X1_0123456789ab.vlist")});
    const std::optional<PlaylistSnapshot> snapshot = runTask(cache.read(QStringLiteral("X1_0123456789ab")));
    ASSERT_TRUE(snapshot.has_value());
    // The entry's link ends in 101.ts, and id 101 is mapped to "Panel A", which replaces the saved
    // group "Noticias".
    EXPECT_EQ(snapshot->playlist->channels()[0]->group(), QStringLiteral("Panel A"));
    EXPECT_EQ(snapshot->playlist->categoryOrder(), categories.order());
    const auto& live = snapshot->playlist->catalog().liveCategories;
    ASSERT_EQ(live.size(), 2);
    EXPECT_EQ(live[0].name, QStringLiteral("Panel B"));
}

TEST_F(SnapshotCacheTest, RewriteRacingADownloadLeavesAReadableSnapshot)
{
    const QString snapshotPath = *cache.pathFor(QStringLiteral("R1_0123456789ab"));
    ASSERT_TRUE(writeSnapshot(snapshotPath, sampleEntries()));
    const XtreamCategories categories({QStringLiteral("Panel")}, {}, {},
                                      {{QStringLiteral("101"), QStringLiteral("Panel")}}, {}, {}, {}, {}, {},
                                      {});
    // Both writers start together, and which one gets ahead differs from run to run; repeating
    // gives the different orders a chance to occur.
    for (int round = 0; round < 10; ++round) {
        // The lambdas capture locals by reference, which holds because both futures are waited for
        // before the first ASSERT can leave the test.
        auto download = QtConcurrent::run([&] {
            QList<ChannelPtr> longer = sampleEntries();
            for (int i = 0; i < 2000; ++i)
                longer.append(entry(QStringLiteral("Extra %1").arg(i),
                                    QStringLiteral("http://h/live/u/p/%1.ts").arg(i)));
            return writeSnapshot(snapshotPath, longer);
        });
        auto rewrite = QtConcurrent::run(
            [&] { return recategorizeSnapshotSync(snapshotPath, categories, 3, {}, {}, {}, 0); });
        EXPECT_TRUE(download.result());
        // Only waited for, not checked: the rewrite may succeed before the download lands or be
        // refused after it, and both are fine.
        rewrite.waitForFinished();
        QFile file(snapshotPath);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const PlaylistPtr playlist = readPlaylistBinarySync(file);
        // The saved file must decode whole at this point, whichever writer finished last.
        ASSERT_NE(playlist, nullptr);
        // The download always wins: a rewrite of the older content never replaces it.
        EXPECT_EQ(playlist->channels().size(), 2003);
        // Puts the three-entry copy back; otherwise the next round's rewrite, which expects 3,
        // would be refused at once and there would be no race.
        ASSERT_TRUE(writeSnapshot(snapshotPath, sampleEntries()));
    }
    EXPECT_EQ(filesIn(folder()).size(), 1);
}

TEST_F(SnapshotCacheTest, UnpreparableFolderGivesTheCacheThatStoresNothing)
{
    // A plain file stands where a parent folder is needed, so the cache folder cannot be created.
    writeFile(QStringLiteral("file"), "x");
    const auto none = createPlaylistSnapshotCache(path(QStringLiteral("file/playlists")));
    // This cache has no path to offer, so callers must check pathFor() before they open a stream.
    EXPECT_FALSE(none->pathFor(QStringLiteral("k")).has_value());
    EXPECT_FALSE(runTask(none->read(QStringLiteral("k"))).has_value());
    // Neither "new" nor "playlists" exists yet; both are created along with the cache.
    const auto real = createPlaylistSnapshotCache(path(QStringLiteral("new/playlists")));
    EXPECT_TRUE(real->pathFor(QStringLiteral("k")).has_value());
    EXPECT_TRUE(QFileInfo(path(QStringLiteral("new/playlists"))).isDir());
}
