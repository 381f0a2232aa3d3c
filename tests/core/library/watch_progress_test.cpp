/*
 * Checks how playback progress is judged and how a capped book keeps it by key. Tables of
 * durations and positions pin the credits window and the watched mark that observe derives from
 * it. The book tests then record, evict, remove, count, write and read entries. Times are passed
 * in by the tests, so which entry is the oldest does not depend on the clock.
 */
#include <gtest/gtest.h>

#include "core/library/watch_progress.h"

#include <simdjson.h>

using namespace std::chrono_literals;

TEST(WatchProgressTest, CreditsWindowIsFourPercentButNinetySecondsAtLeast)
{
    struct Case {
        std::chrono::microseconds duration;
        std::chrono::milliseconds window;
    };
    // Zero and negative lengths fall back to the 90 s floor. The last row fixes the order of
    // steps: 4 % of 7,200,012.999 ms would be 288,000.52 and round up to 288,001, while cutting to
    // whole milliseconds first gives 288,000.
    const Case cases[] = {
        {0us, 90s},
        {-5s, 90s},
        {37min + 30s, 90s}, // 4 % is exactly 90 s
        {100min, 240s},
        {2h, 288s},
        {2h + 13ms, 288001ms},         // 288000.52 ms rounds up
        {2h + 12ms + 999us, 288000ms}, // whole milliseconds first: 7,200,012 → 288000.48
    };
    for (const Case& c : cases)
        EXPECT_EQ(WatchProgress::creditsWindow(c.duration), c.window) << c.duration.count();
}

namespace {

// Both values go straight into QTime, so they must stay within 0 to 59; 60 would make an invalid
// time, not the next hour.
QDateTime progressTestTime(int minute, int second = 0)
{
    return QDateTime(QDate(2026, 3, 1), QTime(20, minute, second), Qt::UTC);
}

// The length is fixed at 100 minutes, and the completed mark is set as given, not derived from the
// position, so a test can combine the two freely.
WatchProgress progressAt(std::chrono::microseconds position, LibraryTime at, bool completed = false)
{
    return WatchProgress{position, 100min, at, completed};
}

// Reads a JSON text into a book.
ProgressBook progressBookOf(std::string_view json)
{
    // The document lives only as long as this parser, so the returned book must hold its own data.
    simdjson::dom::parser parser;
    return ProgressBook::fromJson(parser.parse(json.data(), json.size()).value());
}

} // namespace

TEST(WatchProgressTest, ObservingMarksWatchedInTheCreditsOrAtTheEnd)
{
    struct Case {
        // Names the row in a failure message.
        const char* what;
        std::chrono::microseconds duration;
        std::chrono::microseconds position;
        bool finished;
        // Hands observe an earlier value that was already marked as watched.
        bool previouslyCompleted;
        bool completed;
        // The position expected in the result. It differs from the input only in rows where
        // playback finished before the end.
        std::chrono::microseconds stored;
    };
    // For 30 minutes, 4 % is 72 s, so the floor of 90 s applies and the mark starts at 28:30. For
    // two hours the window is 288 s, which gives 1:55:12. The 60 s clip is shorter than its own
    // window, yet position 0 does not count as watched. With an unknown length no position marks
    // it; only the finished flag does, and it stores the length, here 0, as the position.
    const Case cases[] = {
        {"half an hour, at the window", 30min, 28min + 30s, false, false, true, 28min + 30s},
        {"half an hour, a second before", 30min, 28min + 29s, false, false, false, 28min + 29s},
        {"two hours, window 288 s", 2h, 1h + 55min + 12s, false, false, true, 1h + 55min + 12s},
        {"two hours, just before", 2h, 1h + 55min + 11s, false, false, false, 1h + 55min + 11s},
        {"a short clip at its start", 60s, 0us, false, false, false, 0us},
        {"past the end", 30min, 31min, false, false, true, 31min},
        {"finished early", 100min, 10s, true, false, true, 100min},
        {"watched again from the start", 100min, 5s, false, true, true, 5s},
        {"unknown length", 0us, 5min, false, false, false, 5min},
        {"unknown length, finished", 0us, 5min, true, false, true, 0us},
    };
    for (const Case& c : cases) {
        std::optional<WatchProgress> previous;
        // The earlier value carries a default time, so the check of updatedAt below shows that the
        // time comes from the call and not from here.
        if (c.previouslyCompleted) previous = WatchProgress{c.duration, c.duration, {}, true};
        const WatchProgress next =
            WatchProgress::observe(c.duration, c.finished, progressTestTime(0), c.position, previous);
        EXPECT_EQ(next.completed, c.completed) << c.what;
        EXPECT_EQ(next.position, c.stored) << c.what;
        EXPECT_EQ(next.duration, c.duration) << c.what;
        EXPECT_EQ(next.updatedAt, libraryTimeOf(progressTestTime(0))) << c.what;
    }
    // Once watched, neither in progress nor untouched.
    const WatchProgress again = WatchProgress::observe(100min, false, progressTestTime(0), 5s,
                                                       WatchProgress{100min, 100min, {}, true});
    // By position alone, 5 s would count as untouched, being under the 15 s start. The watched
    // mark carried over from the earlier value rules that out.
    EXPECT_FALSE(again.isInProgress());
    EXPECT_FALSE(again.isUntouched());
}

TEST(WatchProgressTest, StartedFromFifteenSecondsWithAShareOnlyForAKnownLength)
{
    // One microsecond short of 15 s, so the limit itself belongs to the started side.
    const WatchProgress before{14999999us, 10min, {}, false};
    EXPECT_FALSE(before.isInProgress());
    EXPECT_TRUE(before.isUntouched());
    const WatchProgress at{15s, 10min, {}, false};
    EXPECT_TRUE(at.isInProgress());
    EXPECT_FALSE(at.isUntouched());
    // 15 s of 600 s.
    EXPECT_DOUBLE_EQ(at.fraction(), 0.025);
    // Without a length there is nothing to divide by, so the share is 0. A length under one
    // millisecond counts as none, and a position past the end is held at 1.
    EXPECT_EQ((WatchProgress{5min, 0us, {}, false}.fraction()), 0);
    EXPECT_EQ((WatchProgress{5min, 999us, {}, false}.fraction()), 0);
    EXPECT_EQ((WatchProgress{5min, 1min, {}, false}.fraction()), 1);
}

TEST(ProgressBookTest, RecordsInPlaceAndDropsTheOldestPastTheCap)
{
    const LibraryTime start = libraryTimeOf(progressTestTime(0));
    ProgressBook book;
    // Each entry is one second newer than the one before, so at first movie:0 is the oldest in
    // place and in time.
    for (int i = 0; i < ProgressBook::cap; ++i)
        book =
            book.record(QStringLiteral("movie:%1").arg(i), progressAt(1min, start + std::chrono::seconds(i)));
    // The oldest value is not the first key.
    book = book.record(QStringLiteral("movie:0"), progressAt(2min, start + 1h));
    ASSERT_EQ(book.size(), ProgressBook::cap);
    EXPECT_EQ(book.entries().first().key, QStringLiteral("movie:0"));
    EXPECT_EQ(book.valueOf(QStringLiteral("movie:0"))->position, 2min);

    const ProgressBook before = book;
    // The book is full, so one entry must go, and it is chosen by time. movie:0 stands first but
    // was refreshed to start + 1 h, which leaves movie:1 at start + 1 s as the oldest. Afterwards
    // movie:2 follows movie:0, and the new key stands last.
    const ProgressBook full = book.record(QStringLiteral("movie:new"), progressAt(3min, start + 2h));
    ASSERT_EQ(full.size(), ProgressBook::cap);
    EXPECT_FALSE(full.valueOf(QStringLiteral("movie:1")));
    EXPECT_TRUE(full.valueOf(QStringLiteral("movie:0")));
    EXPECT_TRUE(full.valueOf(QStringLiteral("movie:2")));
    EXPECT_EQ(full.entries().last().key, QStringLiteral("movie:new"));
    EXPECT_EQ(full.entries().at(1).key, QStringLiteral("movie:2"));
    // A book never changes under its holder.
    EXPECT_TRUE(before.valueOf(QStringLiteral("movie:1")));
    EXPECT_FALSE(before.valueOf(QStringLiteral("movie:new")));

    EXPECT_TRUE(full.remove(QStringLiteral("absent")).sharesWith(full));
    // movie:2 is near the front, so the entries behind it move up by one. The lookup of movie:3
    // below shows that keys still lead to their own values after that.
    const ProgressBook less = full.remove(QStringLiteral("movie:2"));
    EXPECT_EQ(less.size(), ProgressBook::cap - 1);
    EXPECT_FALSE(less.valueOf(QStringLiteral("movie:2")));
    EXPECT_EQ(less.valueOf(QStringLiteral("movie:3"))->position, 1min);
}

TEST(ProgressBookTest, CountsCompletedKeys)
{
    ProgressBook book;
    book = book.record("a", progressAt(100min, {}, true))
               .record("b", progressAt(10min, {}))
               .record("c", progressAt(1s, {}, true));
    // "c" stands at 1 s but carries the mark, while "b" does not: the mark is counted, not the
    // position. An unknown key adds nothing.
    EXPECT_EQ(book.completedCount({"a", "b", "c", "missing"}), 2);
    EXPECT_EQ(book.completedCount({}), 0);
}

TEST(ProgressBookTest, WritesTheStoredForm)
{
    const LibraryTime at = libraryTimeOf(progressTestTime(5, 7)) + 123456us;
    ProgressBook book;
    // 61,500,999 µs is written as 61500 ms, cut and not rounded. The length of 7,200,000 µs is 7.2
    // s, hence 7200 here against 7200000 for the two hours below. The "c" field is written only
    // when true, and the time takes six decimals only if it has microseconds.
    book = book.record("movie:1", WatchProgress{61500999us, 7200000us, at, false})
               .record("series:\"2\"", WatchProgress{7200s, 7200s, libraryTimeOf(progressTestTime(6)), true});
    EXPECT_EQ(
        book.toJson(),
        QByteArray(
            R"([{"k":"movie:1","p":61500,"d":7200,"t":"2026-03-01T20:05:07.123456Z"},)"
            R"({"k":"series:\"2\"","p":7200000,"d":7200000,"t":"2026-03-01T20:06:00.000Z","c":true}])"));
    // Read back to the microsecond; positions keep whole milliseconds.
    const ProgressBook read = progressBookOf(book.toJson().toStdString());
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read.valueOf("movie:1")->updatedAt, at);
    EXPECT_EQ(read.valueOf("movie:1")->position, 61500ms);
    // Texts are compared because the 999 µs are lost in writing, so the book read differs from the
    // first one.
    EXPECT_EQ(read.toJson(), book.toJson());
}

TEST(ProgressBookTest, ReadingDropsBadItemsOneByOne)
{
    EXPECT_TRUE(progressBookOf(R"({"k":"a"})").isEmpty());
    EXPECT_TRUE(progressBookOf(R"("text")").isEmpty());
    // Three keys remain. "real" goes because 1234.0 is not an integer in JSON, others for a
    // missing or unreadable time or for a missing or empty key. A bad item never costs its
    // neighbours their place.
    const ProgressBook book = progressBookOf(R"([
        {"k":"ok1","p":1000,"d":2000,"t":"2026-03-01T20:00:00.000Z"},
        {"k":"real","p":1234.0,"d":2000,"t":"2026-03-01T20:00:00.000Z"},
        {"k":"no-time","p":1,"d":2},
        {"k":"bad-time","p":1,"d":2,"t":"yesterday"},
        {"k":"number-time","p":1,"d":2,"t":5},
        {"k":"","p":1,"d":2,"t":"2026-03-01T20:00:00Z"},
        {"p":1,"d":2,"t":"2026-03-01T20:00:00Z"},
        7, "x", null,
        {"k":"ok2","p":3000,"d":4000,"t":"2026-03-01T21:00:00+01:00","c":false},
        {"k":"ok3","p":3000,"d":4000,"t":"2026-03-01T20:00:00Z","c":"true"},
        {"k":"ok1","p":1500,"d":2000,"t":"2026-03-01T20:01:00Z","c":true}
    ])");
    ASSERT_EQ(book.size(), 3);
    EXPECT_EQ(book.entries().at(0).key, QStringLiteral("ok1"));
    // A repeated key keeps its first place and the later value.
    EXPECT_EQ(book.valueOf("ok1")->position, 1500ms);
    EXPECT_TRUE(book.valueOf("ok1")->completed);
    // 21:00 at +01:00 is 20:00 UTC.
    EXPECT_EQ(book.valueOf("ok2")->updatedAt, libraryTimeOf(progressTestTime(0)));
    EXPECT_FALSE(book.valueOf("ok2")->completed);
    // The text "true" is not a boolean: the item is kept, but without the mark.
    EXPECT_FALSE(book.valueOf("ok3")->completed);
}
