/*
 * Checks the file cache of series lists: what it writes for a panel, when it gives the list back
 * and what it refuses. The fixture holds one cache over a temporary directory; tests either write
 * through it or put bytes of their own at the path it reads. The time is passed into each call, so
 * freshness is tested with fixed dates and without waiting. A read that finds nothing usable gives
 * a null map, which is not the same as an empty one.
 */
#include "app/media_info/media_info_cache.h"

#include "core/util/gzip.h"
#include "tests/support/private_modes.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

const QDateTime seriesSavedAt = QDateTime::fromString(QStringLiteral("2026-03-10T12:00:00Z"), Qt::ISODate);
// 259,200 seconds, the greatest age at which a stored list is still used here.
constexpr std::chrono::seconds threeDays{3 * 24 * 3600};

// Three names over two records: add() stores the first record once and both of its names are filed
// under the returned index, while "solo" is filed with a record of its own.
SeriesInfoMapPtr sampleSeries()
{
    auto map = std::make_shared<SeriesInfoMap>();
    MediaInfo dark;
    dark.plot = QStringLiteral("Deep.");
    dark.seriesId = QStringLiteral("7");
    dark.image = QStringLiteral("http://panel.test/cover.jpg");
    const qsizetype shared = map->add(dark);
    map->file(u"dark waters", shared);
    map->file(u"loose:darkwaters", shared);
    MediaInfo solo;
    solo.genres = {"Drama"};
    map->file(u"solo", solo);
    return map;
}

class MediaInfoCacheTest : public TempDirTest {
protected:
    SeriesInfoMapPtr readAt(const QDateTime& now) const
    {
        return runTask(cache.readSeries(QStringLiteral("a.b:8080"), threeDays, now));
    }
    // Goes around writeSeries to plant any JSON. The name must stay the one pathFor gives for
    // a.b:8080, where the colon becomes an underscore, or readAt would not see the file.
    void storeJson(const QByteArray& json) const
    {
        writeFile(QStringLiteral("cache/media/series_a.b_8080.json.gz"), gzipCompress(json));
    }

    FileMediaInfoCache cache{path(QStringLiteral("cache/media"))};
};

TEST_F(MediaInfoCacheTest, SeriesListIsStoredPerPanelAndReadBackWhileFresh)
{
    const QString file = cache.pathFor(QStringLiteral("a.b:8080"));
    EXPECT_EQ(QFileInfo(file).fileName(), QStringLiteral("series_a.b_8080.json.gz"));
    runTask(cache.writeSeries(QStringLiteral("a.b:8080"), sampleSeries(), seriesSavedAt));

    QFile stored(file);
    ASSERT_TRUE(stored.open(QIODevice::ReadOnly));
    const std::optional<QByteArray> json = gzipDecompress(stored.readAll());
    ASSERT_TRUE(json);
    // The file has no notion of shared records: the first one is written out under both names.
    // Fields without a value are left out, so "solo" has its genres alone.
    EXPECT_EQ(*json,
              QByteArray(R"({"t":"2026-03-10T12:00:00.000Z","i":{"dark waters":{"p":"Deep.",)"
                         R"("i":"http://panel.test/cover.jpg","sid":"7"},"loose:darkwaters":{"p":"Deep.",)"
                         R"("i":"http://panel.test/cover.jpg","sid":"7"},"solo":{"g":["Drama"]}}})"));
    EXPECT_EQ(pathsNotPrivate(path()), QStringList());
    // The finished file must be alone in the directory, with no temporary one left beside it.
    EXPECT_EQ(QDir(cache.directory()).entryList(QDir::Files), QStringList({"series_a.b_8080.json.gz"}));

    const SeriesInfoMapPtr fresh = readAt(seriesSavedAt.addSecs(60));
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->size(), 3);
    // The file held this record twice, so reading has to bring equal records together again: three
    // names, two records.
    EXPECT_EQ(fresh->recordOf(u"dark waters"), fresh->recordOf(u"loose:darkwaters"))
        << "one record in memory";
    EXPECT_EQ(fresh->recordCount(), 2);
    EXPECT_EQ(fresh->find(u"dark waters")->seriesId, QStringLiteral("7"));
    EXPECT_TRUE(readAt(seriesSavedAt.addSecs(-3600))) << "a time after now counts as fresh";
    // One second past the three days is already too old.
    EXPECT_FALSE(readAt(seriesSavedAt.addSecs(3 * 24 * 3600 + 1)));
    EXPECT_FALSE(runTask(cache.readSeries(QStringLiteral("other"), threeDays, seriesSavedAt)));
}

TEST_F(MediaInfoCacheTest, DamagedOrStrangeFilesGiveNothing)
{
    struct Case {
        const char* name;
        QByteArray json;
        int entries; // -1: nothing
    };
    // In the mixed case "b" is a number and is dropped, while "c" stays without its image because
    // of the file: address, which leaves two entries. The last case gives an empty map, hence 0
    // and not -1.
    const QList<Case> cases = {
        {"no time", R"({"i":{}})", -1},
        {"time not a time", R"({"t":"yesterday","i":{}})", -1},
        {"records in an array", R"({"t":"2026-03-10T12:00:00Z","i":[]})", -1},
        {"not JSON", "series", -1},
        {"other members skipped",
         R"({"t":"2026-03-10T12:00:00Z","i":{"a":{"p":"A"},"b":3,"c":{"i":"file:/x"}}})", 2},
        {"time without a zone is UTC", R"({"t":"2026-03-10T12:00:00","i":{}})", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        storeJson(c.json);
        const SeriesInfoMapPtr map = readAt(seriesSavedAt.addSecs(60));
        EXPECT_EQ(map ? int(map->size()) : -1, c.entries);
        if (c.entries == 2) {
            EXPECT_FALSE(map->find(u"c")->image);
        }
    }

    // A gzip stream ends with eight bytes of checksum and length. Cutting six leaves the
    // compressed data whole but the ending broken, and the file must still be refused.
    const QByteArray whole = gzipCompress(R"({"t":"2026-03-10T12:00:00Z","i":{}})");
    writeFile(QStringLiteral("cache/media/series_a.b_8080.json.gz"), whole.left(whole.size() - 6));
    EXPECT_FALSE(readAt(seriesSavedAt));

    // Zeros inflate a thousand to one: refused long before they fill memory.
    writeFile(QStringLiteral("cache/media/series_a.b_8080.json.gz"),
              gzipCompress(QByteArray(64 << 20, ' '), 9));
    EXPECT_FALSE(readAt(seriesSavedAt));
}

TEST_F(MediaInfoCacheTest, TwoWritersAtOnceLeaveOneReadableFile)
{
    auto other = std::make_shared<SeriesInfoMap>();
    MediaInfo info;
    info.plot = QStringLiteral("Other.");
    other->file(u"other", info);
    // A second object over the same directory, so the two writers share nothing but the files.
    FileMediaInfoCache second{path(QStringLiteral("cache/media"))};
    for (int round = 0; round < 5; ++round) {
        // A QCoro task starts when it is called, so this write is already under way when the
        // second one runs.
        QCoro::Task<void> first =
            cache.writeSeries(QStringLiteral("a.b:8080"), sampleSeries(), seriesSavedAt);
        runTask(second.writeSeries(QStringLiteral("a.b:8080"), other, seriesSavedAt));
        runTask(std::move(first));
        const SeriesInfoMapPtr map = readAt(seriesSavedAt);
        ASSERT_TRUE(map);
        // Either writer may win, with one name or with three; a mixture or an unreadable file
        // would fail.
        EXPECT_TRUE(map->size() == 1 || map->size() == 3);
    }
    EXPECT_EQ(QDir(cache.directory()).entryList(QDir::Files), QStringList({"series_a.b_8080.json.gz"}));
}

TEST(NoMediaInfoCache, KeepsNothing)
{
    NoMediaInfoCache cache;
    runTask(cache.writeSeries(QStringLiteral("h"), std::make_shared<SeriesInfoMap>(), seriesSavedAt));
    EXPECT_FALSE(runTask(cache.readSeries(QStringLiteral("h"), threeDays, seriesSavedAt)));
}

} // namespace
