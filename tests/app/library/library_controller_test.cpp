/*
 * Exercises LibraryController, which keeps favorites, history and playback progress per source and
 * saves each of the three as its own JSON setting. One group of tests runs it on a counting
 * in-memory store with a clock moved by hand, so the number of writes, the saved text and the
 * change notifications can be checked exactly. Each operation is run to its end with runTask
 * before the results are read. The last test uses a real file and a second controller to show that
 * the data survives.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/library/library_controller.h"
#include "app/stores/file_key_value_store.h"
#include "core/models/channel.h"
#include "core/util/io_error.h"
#include "tests/support/counting_store.h"
#include "tests/support/home_fakes.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;

namespace {

// Time stands still until pass() is called, so saved timestamps and the 30-second write interval
// are exact.
struct LibraryTestClock {
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(20, 0), Qt::UTC);
    void pass(std::chrono::seconds span) { now = now.addSecs(span.count()); }
};

// Every controller from make() works on the same store and adds to the same change counter. The
// callbacks hold a pointer to the fixture, so a controller must not outlive the test; the tests
// keep it in a local variable.
class LibraryControllerTest : public ::testing::Test {
protected:
    std::unique_ptr<LibraryController> make()
    {
        auto library = std::make_unique<LibraryController>(store);
        library->setClock([this] { return clock.now; });
        QObject::connect(library.get(), &LibraryController::changed, [this] { ++changes; });
        return library;
    }
    int progressWrites() const { return store->writes.value(QStringLiteral("library_progress")); }

    std::shared_ptr<CountingStore> store = std::make_shared<CountingStore>();
    LibraryTestClock clock;
    int changes = 0;
};

} // namespace

// A record updates memory at once but is saved only when it is the first, when it is forced, or
// when 30 seconds have gone by since the last write. Flushing saves a record that is still held
// back.
TEST_F(LibraryControllerTest, ProgressIsWrittenFirstThenEveryThirtySecondsOrWhenForcedOrFlushed)
{
    const auto library = make();
    // With an unknown duration of 0 nothing is kept, not even when the write is forced as here: no
    // progress, no notification and no write.
    runTask(library->recordProgress("A", "movie:1", 0us, false, true, 30s));
    EXPECT_FALSE(library->progressOf("A", "movie:1"));
    EXPECT_TRUE(library->progress("A").isEmpty());
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(progressWrites(), 0);

    runTask(library->recordProgress("A", "movie:1", 100min, false, false, 20min));
    EXPECT_EQ(progressWrites(), 1) << "the first record of the run";
    clock.pass(10s);
    runTask(library->recordProgress("A", "movie:1", 100min, false, false, 20min + 10s));
    EXPECT_EQ(progressWrites(), 1);
    runTask(library->flushProgress());
    EXPECT_EQ(progressWrites(), 2);
    runTask(library->flushProgress());
    EXPECT_EQ(progressWrites(), 2) << "nothing new to write";
    clock.pass(10s);
    runTask(library->recordProgress("A", "movie:1", 100min, false, true, 20min + 20s));
    EXPECT_EQ(progressWrites(), 3) << "forced";
    // The interval counts from the forced write, not from the last record. After 29 s the record
    // is held back, and one more second reaches 30 and saves the newer position.
    clock.pass(29s);
    runTask(library->recordProgress("A", "movie:1", 100min, false, false, 20min + 49s));
    EXPECT_EQ(progressWrites(), 3);
    clock.pass(1s);
    runTask(library->recordProgress("A", "movie:1", 100min, false, false, 20min + 50s));
    EXPECT_EQ(progressWrites(), 4) << "30 s after the last write";
    // Positions are saved in milliseconds: 20 min 50 s is 1250000.
    EXPECT_EQ(store->object("library_progress").value("A").toArray().first().toObject().value("p").toInt(),
              (20min + 50s) / 1ms);
}

TEST_F(LibraryControllerTest, NotifiesOnlyWhenWhatAScreenShowsChanges)
{
    const auto library = make();
    // 0 to 6 % of 100 minutes in 10-second steps: past 15 s (bucket 0), then 5 %.
    for (auto position = 0s; position <= 6min; position += 10s)
        runTask(library->recordProgress("A", "movie:1", 100min, false, false, position));
    // Of the 37 records only two notify: 20 s, the first step past 15 s, and 300 s, which is 5 %
    // of 6000 s.
    EXPECT_EQ(changes, 2);
    // Into the credits window (the last 4 %, 240 s): completed, once.
    changes = 0;
    // The type is spelled out because auto would make this a count of minutes, to which 10 s
    // cannot be added. The loop starts at 5700 s, exactly 95 %, and the credits window opens at
    // 6000 - 240 = 5760 s, so the completed step falls inside it.
    for (std::chrono::seconds position = 95min; position <= 97min; position += 10s)
        runTask(library->recordProgress("A", "movie:1", 100min, false, false, position));
    EXPECT_EQ(changes, 2) << "the 95 % step, then completed";
    EXPECT_TRUE(library->progressOf("A", "movie:1")->completed);
}

TEST_F(LibraryControllerTest, HistoryAndFavoritesAreWrittenOnEveryChange)
{
    const auto library = make();
    runTask(library->recordWatched("A", "movie:1"));
    clock.pass(60s);
    runTask(library->recordWatched("A", "live:2"));
    EXPECT_EQ(changes, 2);
    // The newest entry comes first. The text is compared whole, so the compact form, the key order
    // and the UTC times with milliseconds are all part of the check.
    EXPECT_EQ(store->values.value("library_history"),
              QStringLiteral(R"({"A":[{"k":"live:2","t":"2026-03-01T20:01:00.000Z"},)"
                             R"({"k":"movie:1","t":"2026-03-01T20:00:00.000Z"}]})"));

    // The result is the new state: true after adding, false after taking away.
    EXPECT_TRUE(runTask(library->toggleFavorite("B", "show:news")));
    EXPECT_TRUE(library->isFavorite("B", "show:news"));
    EXPECT_FALSE(library->isFavorite("A", "show:news"));
    EXPECT_FALSE(runTask(library->toggleFavorite("B", "show:news")));
    // A source whose last favorite is gone keeps an empty list, unlike cleared history, where the
    // source itself disappears from the setting.
    EXPECT_EQ(store->values.value("library_favorites"), QStringLiteral(R"({"B":[]})"));
    EXPECT_EQ(changes, 4);
}

TEST_F(LibraryControllerTest, ClearingAndRemovingForgetHistoryWithProgress)
{
    const auto library = make();
    for (const char* key : {"movie:1", "movie:2"}) {
        runTask(library->recordWatched("A", key));
        runTask(library->recordProgress("A", key, 100min, false, true, 30min));
    }
    // The third key has progress but was never recorded as watched, to tell removal by history
    // line from removal by progress.
    runTask(library->recordProgress("A", "movie:3", 100min, false, true, 30min));
    changes = 0;
    const int historyWrites = store->writes.value("library_history");

    // A key with progress and no history line: nothing changes.
    runTask(library->removeFromHistory("A", "movie:3"));
    EXPECT_TRUE(library->progressOf("A", "movie:3"));
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(store->writes.value("library_history"), historyWrites);

    runTask(library->removeFromHistory("A", "movie:1"));
    EXPECT_EQ(library->history("A").size(), 1);
    EXPECT_FALSE(library->progressOf("A", "movie:1"));
    // History line and progress go together, yet listeners are told once.
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(store->values.value("library_progress").contains("movie:1"));

    runTask(library->clearHistory("A"));
    runTask(library->clearHistory("A"));
    // The second clearing finds nothing and stays silent, so two clearings add one notification to
    // the one from the removal above.
    EXPECT_EQ(changes, 2);
    EXPECT_TRUE(library->history("A").isEmpty());
    EXPECT_TRUE(library->progress("A").isEmpty());
    EXPECT_EQ(store->values.value("library_history"), QStringLiteral("{}"));
    EXPECT_EQ(store->values.value("library_progress"), QStringLiteral("{}"));

    // Progress without history goes too, and both settings are written.
    runTask(library->recordProgress("B", "movie:9", 100min, false, true, 30min));
    const int progressBefore = progressWrites();
    runTask(library->clearHistory("B"));
    EXPECT_TRUE(library->progress("B").isEmpty());
    EXPECT_EQ(progressWrites(), progressBefore + 1);
    // Three history writes since the baseline: removing "movie:1", clearing "A" and clearing "B".
    // Clearing "A" again wrote nothing.
    EXPECT_EQ(store->writes.value("library_history"), historyWrites + 3);
}

TEST_F(LibraryControllerTest, ClearAllLeavesNoSettingAndNotifiesOnce)
{
    const auto library = make();
    runTask(library->recordWatched("A", "movie:1"));
    runTask(library->toggleFavorite("A", "movie:1"));
    runTask(library->recordProgress("A", "movie:1", 100min, false, true, 30min));
    changes = 0;
    runTask(library->clearAll());
    EXPECT_EQ(changes, 1);
    // The settings are removed altogether, where clearing the history of one source leaves "{}".
    EXPECT_TRUE(store->values.isEmpty());
    EXPECT_FALSE(library->isFavorite("A", "movie:1"));
    EXPECT_TRUE(library->history("A").isEmpty());
    // A flush after clearing must not bring the old progress back into the store.
    runTask(library->flushProgress());
    EXPECT_TRUE(store->values.isEmpty()) << "nothing left to flush";
}

TEST_F(LibraryControllerTest, AMalformedSettingReadsEmptyAloneAndIsReplacedByTheNextWrite)
{
    // Damage stays as local as it can: the bad entry of "B" leaves the list of "A" readable, and
    // the cut-off history below does not touch favorites or progress. The values are put in before
    // the controller is made.
    store->values.insert("library_favorites", R"({"A":["live:1"],"B":"not a list"})");
    store->values.insert("library_history", R"({"A":[{"k":"movie:1",)");
    store->values.insert("library_progress",
                         R"({"A":[{"k":"movie:1","p":60000,"d":120000,"t":"2026-03-01T19:00:00.000Z"}]})");
    const auto library = make();
    EXPECT_TRUE(library->isFavorite("A", "live:1"));
    EXPECT_TRUE(library->favorites("B").isEmpty());
    EXPECT_TRUE(library->history("A").isEmpty());
    EXPECT_EQ(library->progressOf("A", "movie:1")->position, 60s);

    runTask(library->recordWatched("A", "movie:2"));
    // The broken text is replaced by a valid list that holds just the new entry.
    EXPECT_EQ(store->object("library_history").value("A").toArray().size(), 1);

    // A value that is not an object reads as empty too.
    store->values.insert("library_favorites", R"(["live:1"])");
    EXPECT_TRUE(make()->favorites("A").isEmpty());
}

TEST_F(LibraryControllerTest, AFailedWriteKeepsMemoryAndTheNextWriteCarriesBoth)
{
    const auto library = make();
    store->failing = true;
    // A failed write is not reported through the result: the toggle still returns the new state,
    // and memory keeps it.
    EXPECT_TRUE(runTask(library->toggleFavorite("A", "live:1")));
    runTask(library->recordProgress("A", "movie:1", 100min, false, false, 10min));
    EXPECT_TRUE(library->isFavorite("A", "live:1"));
    EXPECT_TRUE(store->values.isEmpty());
    store->failing = false;
    runTask(library->toggleFavorite("A", "live:2"));
    // Each write carries the whole setting, so "live:1", lost in the failed write, is saved along
    // with "live:2".
    EXPECT_EQ(store->values.value("library_favorites"), QStringLiteral(R"({"A":["live:2","live:1"]})"));
    runTask(library->recordProgress("A", "movie:2", 100min, false, true, 1min));
    const QJsonArray progress = store->object("library_progress").value("A").toArray();
    ASSERT_EQ(progress.size(), 2);
    EXPECT_EQ(progress.first().toObject().value("k").toString(), QStringLiteral("movie:1"));
}

class LibraryControllerFileTest : public TempDirTest {};

TEST_F(LibraryControllerFileTest, ANewControllerReadsWhatAnotherWrote)
{
    const QString file = path(QStringLiteral("store.json"));
    {
        // Store and controller live only inside this block, so the second controller below can get
        // its data from nowhere but the file.
        std::shared_ptr<FileKeyValueStore> store = runTask(FileKeyValueStore::open(file));
        LibraryController library(store);
        for (const char* source : {"0123456789ABCDEF", "FEDCBA9876543210"}) {
            runTask(library.toggleFavorite(source, "show:news"));
            runTask(library.toggleFavorite(source, "live:1"));
            runTask(library.recordWatched(source, "movie:1"));
            runTask(library.recordWatched(source, "series:5"));
            runTask(library.recordProgress(source, "movie:1", 2h, false, true, 1h));
            runTask(library.recordProgress(source, "series:5", 40min, true, true, 39min));
        }
        // Each change completes after its write.
        ASSERT_EQ(runTask(FileKeyValueStore::open(file))->values().size(), 3);
    }
    std::shared_ptr<FileKeyValueStore> reopened = runTask(FileKeyValueStore::open(file));
    LibraryController library(reopened);
    for (const char* source : {"0123456789ABCDEF", "FEDCBA9876543210"}) {
        // "live:1" was toggled after "show:news" and comes first, so the order is kept through the
        // file.
        EXPECT_EQ(library.favorites(source).toList(), (QStringList{"live:1", "show:news"}));
        ASSERT_EQ(library.history(source).size(), 2);
        EXPECT_EQ(library.history(source).entries().first().key, QStringLiteral("series:5"));
        EXPECT_EQ(library.progressOf(source, "movie:1")->position, 1h);
        EXPECT_TRUE(library.progressOf(source, "series:5")->completed);
    }
    // A source that was never written reads as empty.
    EXPECT_TRUE(library.history("0000000000000000").isEmpty());
}
