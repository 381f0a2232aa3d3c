/*
 * Exercises the library's history, favorites and watch progress, then the rules for when an item
 * counts as started or completed, and last the parental lock. Changes to the library are tasks
 * that runTask drives to their end before a plain getter reads the result back, so the order of
 * the calls is the order of events. Entries are kept apart by the source id passed first, such as
 * "a" or "b". Several tests also count the changed signal, because a call that alters nothing
 * visible must stay silent.
 */
#include <gtest/gtest.h>

#include "app/app/library_controller.h"
#include "core/models/channel.h"
#include "tests/support/home_fakes.h"
#include "tests/support/run_task.h"

using namespace std::chrono_literals;

namespace {

// The library gets a lambda that reads this object by reference, so moving now forward sets the
// time of the next recorded entry.
struct LibraryTestClock {
    QDateTime now = QDateTime(QDate(2026, 3, 1), QTime(20, 0), Qt::UTC);
};

} // namespace

TEST(LibraryController, HistoryIsNewestFirstWithoutDuplicatesAndCapped)
{
    FakeLibrary library;
    LibraryTestClock clock;
    library.setClock([&clock] { return clock.now; });
    int changes = 0;
    QObject::connect(&library, &LibraryController::changed, [&changes] { ++changes; });

    runTask(library.recordWatched("a", "movie:1"));
    clock.now = clock.now.addSecs(60);
    runTask(library.recordWatched("a", "movie:2"));
    clock.now = clock.now.addSecs(60);
    // Watching movie:1 again moves its entry to the front with the new time instead of adding a
    // third one, yet it still signals a change.
    runTask(library.recordWatched("a", "movie:1"));
    const QList<HistoryItem> history = library.history("a");
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].key, "movie:1");
    EXPECT_EQ(history[0].time, clock.now);
    EXPECT_EQ(history[1].key, "movie:2");
    EXPECT_EQ(changes, 3);
    // Per source.
    EXPECT_TRUE(library.history("b").isEmpty());

    // With the two movies this makes 152 different keys. The cap keeps the newest 100, live:149
    // down to live:50, so both movies drop out as well.
    for (int i = 0; i < 150; ++i)
        runTask(library.recordWatched("a", QStringLiteral("live:%1").arg(i)));
    const QList<HistoryItem> full = library.history("a");
    ASSERT_EQ(full.size(), LibraryController::historyCap);
    EXPECT_EQ(full.first().key, "live:149");
    EXPECT_EQ(full.last().key, "live:50");
}

TEST(LibraryController, FavoritesToggleNewestFirst)
{
    FakeLibrary library;
    runTask(library.toggleFavorite("a", "live:1"));
    runTask(library.toggleFavorite("a", "show:news"));
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(library.favorites("a"), (QStringList{"show:news", "live:1"}));
    EXPECT_TRUE(library.isFavorite("a", "live:1"));
    // A second toggle of the same key removes it and leaves the order of the others alone.
    runTask(library.toggleFavorite("a", "live:1"));
    EXPECT_EQ(library.favorites("a"), QStringList{"show:news"});
    EXPECT_FALSE(library.isFavorite("b", "show:news"));
}

TEST(LibraryController, ProgressRecordsCompletesOnEndAndIgnoresZeroDuration)
{
    FakeLibrary library;
    int changes = 0;
    QObject::connect(&library, &LibraryController::changed, [&changes] { ++changes; });

    runTask(library.recordProgress("a", "movie:1", 0us, false, false, 30s));
    // Without a duration there is no share to compute, so nothing is stored and no signal goes
    // out.
    EXPECT_EQ(library.progressOf("a", "movie:1"), std::nullopt);
    EXPECT_EQ(changes, 0);

    // 20 of 100 minutes is 20 %, and the next call at 21 % falls in the same step from 20 to 25 %.
    runTask(library.recordProgress("a", "movie:1", 100min, false, false, 20min));
    std::optional<WatchProgress> progress = library.progressOf("a", "movie:1");
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->isInProgress());
    EXPECT_EQ(changes, 1);
    // Inside the same 5 % step: nothing a screen shows changes.
    runTask(library.recordProgress("a", "movie:1", 100min, false, false, 21min));
    EXPECT_EQ(changes, 1);

    // Ended: the position becomes the duration and the item counts as watched.
    runTask(library.recordProgress("a", "movie:1", 100min, true, true, 10s));
    // The reported position was only 10 s, so the 100 minutes checked below come from the ended
    // playback and not from the caller.
    progress = library.progressOf("a", "movie:1");
    ASSERT_TRUE(progress);
    EXPECT_TRUE(progress->completed);
    EXPECT_EQ(progress->position, std::chrono::microseconds(100min));
    EXPECT_EQ(changes, 2);
    // movie:2 has no recorded progress and adds nothing to the count.
    EXPECT_EQ(library.progressBook("a").completedCount({"movie:1", "movie:2"}), 1);
}

TEST(LibraryController, RemovingAndClearingDropHistoryAndProgress)
{
    FakeLibrary library;
    for (const char* key : {"movie:1", "movie:2"}) {
        runTask(library.recordWatched("a", key));
        runTask(library.recordProgress("a", key, 100min, false, false, 30min));
    }
    // Connected after the setup, so the counter sees only the removals.
    int changes = 0;
    QObject::connect(&library, &LibraryController::changed, [&changes] { ++changes; });

    runTask(library.removeFromHistory("a", "movie:1"));
    EXPECT_EQ(library.history("a").size(), 1);
    EXPECT_EQ(library.progressOf("a", "movie:1"), std::nullopt);
    // The key is already gone, so this call must not signal; the count stays at 1.
    runTask(library.removeFromHistory("a", "movie:1"));
    EXPECT_EQ(changes, 1);

    // movie:2 is still stored here, which makes this clearing a real change and the second signal.
    runTask(library.clearHistory("a"));
    EXPECT_TRUE(library.history("a").isEmpty());
    EXPECT_EQ(library.progressOf("a", "movie:2"), std::nullopt);
    // Clearing an already empty source, or one that was never used, signals nothing.
    runTask(library.clearHistory("a"));
    runTask(library.clearHistory("unknown"));
    EXPECT_EQ(changes, 2);
}

TEST(WatchProgress, StartsAtFifteenSecondsAndHasNoShareWithoutDuration)
{
    // One microsecond short of the 15 s threshold, to show that the limit itself belongs to the
    // started side.
    WatchProgress before{14999999us, 10min, {}, false};
    EXPECT_FALSE(before.isInProgress());
    EXPECT_TRUE(before.isUntouched());
    WatchProgress at{15s, 10min, {}, false};
    EXPECT_TRUE(at.isInProgress());
    EXPECT_FALSE(at.isUntouched());
    // 15 s of 600 s is 0.025.
    EXPECT_DOUBLE_EQ(at.fraction(), 0.025);

    WatchProgress unknown{5min, 0us, {}, false};
    // A zero duration yields a share of 0 instead of a division by zero.
    EXPECT_EQ(unknown.fraction(), 0);
    // Never near its end without a duration: only the end of playback completes it.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    EXPECT_FALSE(WatchProgress::observe(0us, false, now, 5min, std::nullopt).completed);
    EXPECT_TRUE(WatchProgress::observe(0us, true, now, 5min, std::nullopt).completed);
    // Inside the credits window (90 s for half an hour), once the position is above zero.
    EXPECT_TRUE(WatchProgress::observe(30min, false, now, 28min + 30s, std::nullopt).completed);
    // At 28:30 exactly 90 s remain, which still counts as completed; at 28:29 there are 91 s left,
    // which does not.
    EXPECT_FALSE(WatchProgress::observe(30min, false, now, 28min + 29s, std::nullopt).completed);
    EXPECT_FALSE(WatchProgress::observe(60s, false, now, 0us, std::nullopt).completed);
}

TEST(ParentalController, RestrictsAdultGroupsOnlyWhileLocked)
{
    FakeParental parental;
    ChannelFields adultFields;
    adultFields.name = "Late";
    adultFields.url = "http://h/live/1.ts";
    adultFields.group = "XXX Adults";
    const ChannelPtr adult = Channel::create(adultFields);
    // Copies name and address from the adult channel, so only the group can explain a different
    // answer.
    ChannelFields newsFields = adultFields;
    newsFields.group = "News";
    const ChannelPtr news = Channel::create(newsFields);

    EXPECT_FALSE(parental.restrictsChannel(*adult));
    // While unlocked, the PIN question is answered with yes.
    EXPECT_TRUE(runTask(parental.askForPin("pin")));

    parental.setLocked(true);
    EXPECT_TRUE(parental.restrictsChannel(*adult));
    EXPECT_FALSE(parental.restrictsChannel(*news));
    EXPECT_TRUE(parental.restrictsLabel(QStringLiteral("Adult")));
    // A missing label is not restricted, even while locked.
    EXPECT_FALSE(parental.restrictsLabel(std::nullopt));
    // Locked without a PIN dialog: no.
    EXPECT_FALSE(runTask(parental.askForPin("pin")));

    // The program's own stand-in has no PIN: never locked, the PIN question answers yes.
    ParentalController plain(std::make_shared<MemoryStore>());
    EXPECT_FALSE(plain.locked());
    plain.lock();
    EXPECT_FALSE(plain.restrictsChannel(*adult));
    EXPECT_TRUE(runTask(plain.askForPin("pin")));
}
