/*
 * Checks the cache that keeps one guide snapshot per source in a gzip file, and the codec that
 * turns a snapshot into JSON text and back. Small and large guides are built in memory, written
 * through the cache, read back and compared by their JSON. Damaged files must give nothing and be
 * removed, and calls for one source must take effect in the order they were made. Failures of the
 * folder itself stay hidden from the caller.
 */
#include "app/loading/file_epg_cache.h"

#include "core/epg/epg_snapshot_codec.h"
#include "core/epg/json_text_writer.h"
#include "core/util/gzip.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

#include <QDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// Dereferences without a check, so callers must pass a time the type accepts. The largest used
// here is 200000 minutes, 1.2e10 ms.
EpgTime ms(qint64 millis)
{
    return *EpgTime::fromMillis(millis);
}

// Two programmes back to back, which differ in what they leave out: the first has a description,
// the second a group and the fromChannelName flag. The codec literal depends on these gaps, and
// the last stop, 3000 ms, is the edge that the usability test probes.
EpgGuidePtr smallGuide()
{
    return std::make_shared<const EpgGuide>(
        QList<EpgChannel>{EpgChannel{"c", {"Uno"}, {}}},
        EpgProgrammeLists{{"c",
                           {Programme{ms(1000), ms(2000), "Show", {"D"}, {}, {}, false},
                            Programme{ms(2000), ms(3000), "Evento", {}, {"Grupo"}, {}, true}}}});
}

// One-minute programmes without gaps: number 2 runs from 120000 to 180000 ms. The number in title
// and description keeps the texts from being all the same.
EpgGuidePtr biggerGuide(int programmes)
{
    QList<Programme> list;
    for (int i = 0; i < programmes; ++i)
        list.append(Programme{ms(qint64(i) * 60000),
                              ms((qint64(i) + 1) * 60000),
                              QString("Programme %1").arg(i),
                              QString("A description of programme %1 with some words").arg(i),
                              {"News"},
                              {},
                              false});
    return std::make_shared<const EpgGuide>(QList<EpgChannel>{EpgChannel{"c", {"Uno"}, {}}},
                                            EpgProgrammeLists{{"c", list}});
}

// The 456 ms are there on purpose: a round trip that kept only whole seconds would fail the
// comparisons.
const QDateTime fetched = QDateTime::fromString("2024-03-01T10:20:30.456Z", Qt::ISODateWithMs);

class FileEpgCacheTest : public TempDirTest {
protected:
    QString folder() const { return path("cache/epg"); }
    // Lists every plain file, so a temporary one left behind would break the comparisons with an
    // exact list.
    QStringList files() const { return QDir(folder()).entryList(QDir::Files); }
};

} // namespace

TEST(EpgCacheNames, SafeFileNames)
{
    // ASCII letters, digits, '-' and '_' are kept and each other character becomes one '_'. The
    // 'ñ' counts as one character, not as its two UTF-8 bytes, so "/ñ" gives two underscores.
    EXPECT_EQ(FileEpgCache::fileNameFor("a.b:c"), "epg_a_b_c.json.gz");
    EXPECT_EQ(FileEpgCache::fileNameFor("0123456789ABCDEF"), "epg_0123456789ABCDEF.json.gz");
    EXPECT_EQ(FileEpgCache::fileNameFor("x-y_z/ñ"), "epg_x-y_z__.json.gz");
}

TEST(EpgSnapshotCodec, JsonTextMatchesALiteral)
{
    const EpgSnapshot snapshot(smallGuide(), fetched, {"http://a/x.xml"});
    const std::optional<QByteArray> json = gzipDecompress(epg_snapshot_codec::encode(snapshot));
    ASSERT_TRUE(json);
    // The text is compared whole, so key order and nulls count too. The flag is written only when
    // set: the first programme has six elements, the second a seventh, 1.
    EXPECT_EQ(QString::fromUtf8(*json),
              QString(R"({"v":2,"t":"2024-03-01T10:20:30.456Z","u":[")") +
                  EpgSnapshot::hashUrl("http://a/x.xml") +
                  R"("],"g":{"c":[["c",["Uno"],null]],"p":{"c":[[1000,2000,"Show","D",null,null],)"
                  R"([2000,3000,"Evento",null,"Grupo",null,1]]}}})");
}

TEST(EpgSnapshotCodec, MatchesAndUsable)
{
    const EpgSnapshot snapshot(smallGuide(), fetched, {"http://a", "http://b"});
    // URLs are compared as a set: order and repeats do not matter, but one more or one fewer does.
    EXPECT_TRUE(snapshot.matches({"http://b", "http://a"}));
    EXPECT_TRUE(snapshot.matches({"http://a", "http://b", "http://a"}));
    EXPECT_FALSE(snapshot.matches({"http://a", "http://b", "http://c"}));
    EXPECT_FALSE(snapshot.matches({"http://a"}));
    EXPECT_FALSE(snapshot.isUsableAt(QDateTime::fromMSecsSinceEpoch(3000, Qt::UTC))); // at the last stop
    EXPECT_TRUE(snapshot.isUsableAt(QDateTime::fromMSecsSinceEpoch(2999, Qt::UTC)));
}

TEST_F(FileEpgCacheTest, WriteThenReadGivesTheSameSnapshot)
{
    FileEpgCache cache(folder());
    const EpgSnapshot snapshot(smallGuide(), fetched, {"http://a/x.xml", "http://b/y.xml"});
    runTask(cache.write("src.1", snapshot));
    EXPECT_EQ(files(), QStringList{"epg_src_1.json.gz"});
    const std::optional<EpgSnapshot> back = runTask(cache.read("src.1"));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->fetchedAt(), fetched);
    EXPECT_EQ(back->urlHashes(), snapshot.urlHashes());
    // Compared as text because reading builds a new guide object, so the pointers differ.
    EXPECT_EQ(back->guide()->toJson(), snapshot.guide()->toJson());
    EXPECT_TRUE(back->guide()->programmesFor("c")[1].fromChannelName);
    EXPECT_FALSE(runTask(cache.read("other")));

    runTask(cache.remove("src.1"));
    EXPECT_TRUE(files().isEmpty());
    EXPECT_FALSE(runTask(NoEpgCache().read("src.1")));
}

TEST_F(FileEpgCacheTest, BigSnapshotsReadBackInNewAndOldFileForms)
{
    FileEpgCache cache(folder());
    const EpgSnapshot snapshot(biggerGuide(40000), fetched, {"u"});
    const QByteArray json = snapshot.guide()->toJson();
    // Guards the premise: with a shorter text the read would not have to join several gzip
    // members.
    ASSERT_GT(json.size(), 3 << 20); // several members
    runTask(cache.write("s", snapshot), 60s);
    std::optional<EpgSnapshot> back = runTask(cache.read("s"), 60s);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->guide()->toJson(), json);

    // Files of earlier versions: the whole text in one gzip member.
    ByteArraySink text;
    epg_snapshot_codec::writeJson(snapshot, text);
    // Overwrites the file just written under the same name, so the next read has only the
    // one-member form to work from.
    writeFile("cache/epg/epg_s.json.gz", gzipBytes(text.bytes()));
    back = runTask(cache.read("s"), 60s);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->guide()->toJson(), json);
    EXPECT_EQ(back->fetchedAt(), fetched);
}

TEST_F(FileEpgCacheTest, UnreadableFilesGiveNothingAndGo)
{
    const QString hash = EpgSnapshot::hashUrl("u");
    // The refused cases are made from this text or its gzip form, and the read at the end of the
    // test shows that the unaltered one is accepted. A refusal therefore comes from the
    // alteration.
    const QByteArray good = R"({"v":2,"t":"2024-03-01T10:20:30Z","u":[")" + hash.toLatin1() + R"("],"g":{}})";
    const QByteArray gzipped = gzipBytes(good);
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // A gzip member ends in four checksum bytes and four size bytes, low byte first. Dropping six
    // cuts into the checksum; the replaced size field claims 2147483647 bytes for a text of under
    // a hundred or so.
    const Case cases[] = {
        {"version 1", gzipBytes(QByteArray(good).replace("\"v\":2", "\"v\":1"))},
        {"not gzip", good},
        {"truncated gzip", gzipped.left(gzipped.size() - 6)},
        {"a wrong size field", gzipped.left(gzipped.size() - 4) + QByteArray("\xff\xff\xff\x7f", 4)},
        {"g not an object", gzipBytes(QByteArray(good).replace("\"g\":{}", "\"g\":[]"))},
        {"a time out of range",
         gzipBytes(QByteArray(good).replace("\"g\":{}",
                                            R"("g":{"p":{"c":[[1e30,1,"t"],[9999999999999999,1,"t"]]}})"))},
        {"a bad fetch time", gzipBytes(QByteArray(good).replace("2024-03-01T10:20:30Z", "yesterday"))},
    };
    FileEpgCache cache(folder());
    for (const Case& c : cases) {
        // Written anew for each case, since the read before must have removed it.
        writeFile("cache/epg/epg_s.json.gz", c.bytes);
        EXPECT_FALSE(runTask(cache.read("s"))) << c.what;
        EXPECT_FALSE(exists("cache/epg/epg_s.json.gz")) << c.what;
    }
    writeFile("cache/epg/epg_s.json.gz", gzipped);
    const std::optional<EpgSnapshot> fine = runTask(cache.read("s"));
    ASSERT_TRUE(fine);
    EXPECT_TRUE(fine->matches({"u"}));
}

TEST_F(FileEpgCacheTest, WritesAndRemovesOfOneSourceRunInTurn)
{
    FileEpgCache cache(folder());
    const EpgSnapshot big(biggerGuide(200000), fetched, {"u"});
    // A removal queued behind a slow write is never undone by it.
    auto writing = cache.write("s", big);
    // QCoro tasks start when called, not when awaited, so both are under way here. The removal
    // must still win, as it was asked for last.
    auto removing = cache.remove("s");
    runTask(std::move(writing), 60s);
    runTask(std::move(removing), 60s);
    EXPECT_TRUE(files().isEmpty());

    // Two writes at once leave one readable file and no temporary one.
    auto first = cache.write("s", big);
    // The second snapshot is far smaller and would overtake the first if the two ran freely. Its
    // URL "v" tells the two apart at the end.
    auto second = cache.write("s", EpgSnapshot(smallGuide(), fetched, {"v"}));
    runTask(std::move(first), 60s);
    runTask(std::move(second), 60s);
    EXPECT_EQ(files(), QStringList{"epg_s.json.gz"});
    const std::optional<EpgSnapshot> back = runTask(cache.read("s"));
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->matches({"v"}));
}

TEST_F(FileEpgCacheTest, AFolderThatCannotBeMadeIsSilent)
{
    // A plain file stands where the parent folder should be, so the cache folder cannot be created
    // beneath it.
    writeFile("blocker", "a file");
    FileEpgCache cache(path("blocker/epg"));
    EXPECT_NO_THROW(runTask(cache.write("s", EpgSnapshot(smallGuide(), fetched, {"u"}))));
    EXPECT_FALSE(runTask(cache.read("s")));
    EXPECT_NO_THROW(runTask(cache.remove("s")));
}
