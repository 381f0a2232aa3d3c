/*
 * Checks two collections of library keys whose operations return a new value and leave the held
 * one as it was: a history with the newest key first, and a book of favorites. The tests chain
 * operations, compare key order and size, then look at the earlier value again. Text cases pass
 * through one simdjson helper, and the stored JSON is compared byte for byte before it is read
 * back. The long favorites test runs a plain list beside the book as its model.
 */
#include <gtest/gtest.h>

#include "core/library/favorite_book.h"
#include "core/library/watch_history.h"

#include <simdjson.h>

namespace {

// Minutes count on from 20:00 UTC and may pass the hour: 60 gives 21:00 and 200 gives 23:20.
QDateTime historyTestTime(int minute)
{
    return QDateTime(QDate(2026, 3, 1), QTime(20, 0), Qt::UTC).addSecs(minute * 60);
}

QStringList historyKeys(const WatchHistory& history)
{
    QStringList keys;
    for (const HistoryEntry& entry : history.entries())
        keys.append(entry.key);
    return keys;
}

template <typename Book> Book readLibraryJson(std::string_view json)
{
    // The parser owns the parsed document and dies on return, so fromJson must not leave views
    // into it in the book. value() throws on malformed JSON, which fails the test instead of
    // giving an empty book.
    simdjson::dom::parser parser;
    return Book::fromJson(parser.parse(json.data(), json.size()).value());
}

} // namespace

TEST(WatchHistoryTest, RecordingMovesTheKeyToTheFrontWithinTheCap)
{
    WatchHistory history;
    history = history.record("a", historyTestTime(0))
                  .record("b", historyTestTime(1))
                  .record("c", historyTestTime(2));
    EXPECT_EQ(historyKeys(history), (QStringList{"c", "b", "a"}));
    // The first key again: only its time changes.
    const WatchHistory sameFront = history.record("c", historyTestTime(3));
    EXPECT_EQ(historyKeys(sameFront), (QStringList{"c", "b", "a"}));
    EXPECT_EQ(sameFront.entries().first().time, libraryTimeOf(historyTestTime(3)));
    // A known key moves from the middle to the front and the others keep their order: c, b, a
    // becomes b, c, a.
    EXPECT_EQ(historyKeys(history.record("b", historyTestTime(3))), (QStringList{"b", "c", "a"}));
    // The held history never changes.
    EXPECT_EQ(history.entries().first().time, libraryTimeOf(historyTestTime(2)));

    // Filled to the cap with rising times, so k0 is the oldest and stands last.
    WatchHistory full;
    for (int i = 0; i < WatchHistory::cap; ++i)
        full = full.record(QStringLiteral("k%1").arg(i), historyTestTime(i));
    // k50 is already held, so nothing is pushed out and k0 stays last. An unknown key, as below,
    // costs the oldest one its place and leaves k1 at the end.
    const WatchHistory known = full.record("k50", historyTestTime(200));
    EXPECT_EQ(known.size(), WatchHistory::cap);
    EXPECT_EQ(known.entries().last().key, QStringLiteral("k0"));
    const WatchHistory pushed = full.record("new", historyTestTime(200));
    EXPECT_EQ(pushed.size(), WatchHistory::cap);
    EXPECT_EQ(pushed.entries().last().key, QStringLiteral("k1"));

    EXPECT_EQ(full.remove("absent").size(), WatchHistory::cap);
    EXPECT_EQ(historyKeys(history.remove("b")), (QStringList{"c", "a"}));
}

TEST(WatchHistoryTest, ReadingSortsAndDropsBadItemsAndLaterDuplicates)
{
    // An object where an array is expected reads as an empty history, not as an error.
    EXPECT_TRUE(readLibraryJson<WatchHistory>(R"({"k":"a","t":"2026-03-01T20:00:00Z"})").isEmpty());
    // Four of the ten items survive. The second "old" has the latest time of all and would come
    // first if it won, so its absence there shows that the first one counts. "offset" is 19:30 in
    // UTC and falls between 21:00 and 19:00. 30 February is no date, and items without a key, with
    // an empty key or of another type are dropped.
    const WatchHistory read = readLibraryJson<WatchHistory>(R"([
        {"k":"old","t":"2026-03-01T19:00:00.000Z"},
        {"k":"new","t":"2026-03-01T21:00:00.000001Z"},
        {"k":"old","t":"2026-03-02T00:00:00.000Z"},
        {"k":"offset","t":"2026-03-01T21:30:00+02:00"},
        {"k":"number","t":20260301},
        {"k":"bad","t":"2026-02-30T10:00:00Z"},
        {"k":"","t":"2026-03-01T20:00:00Z"},
        {"t":"2026-03-01T20:00:00Z"},
        ["k","t"], 3
    ])");
    // A number is read in its text form: 20260301 is a date (local midnight).
    EXPECT_EQ(historyKeys(read), (QStringList{"new", "offset", "old", "number"}));
    // Minute 60 is 21:00, and the sixth decimal of the text must survive reading.
    EXPECT_EQ(read.entries().first().time, libraryTimeOf(historyTestTime(60)) + std::chrono::microseconds(1));

    // The items are written oldest first, so the reader has to sort before it cuts. Cutting first
    // would keep k0 and lose k149; the right result runs from k149 down to k50.
    std::string many = "[";
    for (int i = 0; i < 150; ++i)
        many += (i ? "," : "") + QStringLiteral(R"({"k":"k%1","t":"%2"})")
                                     .arg(i)
                                     .arg(libraryTimeText(libraryTimeOf(historyTestTime(i))))
                                     .toStdString();
    many += "]";
    const WatchHistory capped = readLibraryJson<WatchHistory>(many);
    ASSERT_EQ(capped.size(), WatchHistory::cap);
    EXPECT_EQ(capped.entries().first().key, QStringLiteral("k149"));
    EXPECT_EQ(capped.entries().last().key, QStringLiteral("k50"));
}

TEST(WatchHistoryTest, WritesTheStoredForm)
{
    const WatchHistory history =
        WatchHistory().record("movie:1", historyTestTime(0)).record("live:2", historyTestTime(1));
    // The exact text matters because it is what gets stored: newest first, no spaces, and three
    // decimals even when they are zero.
    EXPECT_EQ(history.toJson(), QByteArray(R"([{"k":"live:2","t":"2026-03-01T20:01:00.000Z"},)"
                                           R"({"k":"movie:1","t":"2026-03-01T20:00:00.000Z"}])"));
    EXPECT_EQ(readLibraryJson<WatchHistory>(history.toJson().toStdString()), history);
}

TEST(FavoriteBookTest, AddRemoveAndToggle)
{
    const FavoriteBook book = FavoriteBook().add("a").add("b");
    EXPECT_EQ(book.toList(), (QStringList{"b", "a"}));
    // Adding a held key does not move it, unlike recording one in the history.
    EXPECT_EQ(book.add("a").toList(), (QStringList{"b", "a"}));
    EXPECT_TRUE(book.remove("x").isSameBook(book));
    // The first toggle removes "a", the second adds it as the newest: b, a becomes b, then a, b.
    EXPECT_EQ(book.toggle("a").toggle("a").toList(), (QStringList{"a", "b"}));
    EXPECT_TRUE(book.contains("a"));
    EXPECT_FALSE(book.toggle("a").contains("a"));
    EXPECT_TRUE(book.contains("a"));
    EXPECT_EQ(book.toJson(), QByteArray(R"(["b","a"])"));
}

// Books made by toggles share their lookup table and derive their text from the book before:
// over a run longer than one overlay holds, every book answers and writes as a book read anew.
TEST(FavoriteBookTest, ALongRunOfTogglesAnswersAsAFreshBook)
{
    // Keys with texts that JSON escapes, and the newest one toggled back as a star undone.
    const QStringList pool{"live:0", QStringLiteral("movie:\"quoted\""), QStringLiteral("show:é"),
                           QStringLiteral("live:\\back"), "movie:7", "live:tab\t"};
    FavoriteBook book;
    QStringList model;
    simdjson::dom::parser parser;
    for (int step = 0; step < 3 * FavoriteBook::maxOverlay; ++step) {
        // Every fifth step toggles the model's first key, or a fixed one if the model is empty.
        // The other steps combine six texts with 23 suffixes, a pair that comes round again after
        // 138 steps, so a longer run also meets keys toggled before.
        const QString key = step % 5 == 4 ? model.value(0, pool.at(0))
                                          : pool.at((step * 7) % pool.size()) + QString::number(step % 23);
        const FavoriteBook before = book;
        book = book.toggle(key);
        // Looked up before the model changes, since a removal is reported with the position the
        // key had. An added key is reported at 0.
        const qsizetype at = model.indexOf(key);
        if (at >= 0)
            model.removeAt(at);
        else
            model.prepend(key);
        ASSERT_EQ(book.toList(), model) << step;
        ASSERT_EQ(book.size(), model.size()) << step;
        // The one change is told to a holder of the book before, and only to it.
        const std::optional<FavoriteBook::Step> change = book.stepFrom(before);
        ASSERT_TRUE(change) << step;
        EXPECT_EQ(change->added, at < 0) << step;
        EXPECT_EQ(change->position, at < 0 ? 0 : at) << step;
        EXPECT_EQ(change->key, key) << step;
        // Two toggles lie between these books, so no single step is told, even where the lists are
        // equal again.
        EXPECT_FALSE(book.toggle(key).stepFrom(before)) << step;
        EXPECT_FALSE(book.stepFrom(book)) << step;
        // Asks for all 138 combinations, so absent keys are checked as often as held ones.
        for (const QString& probe : pool)
            for (int n = 0; n < 23; ++n)
                ASSERT_EQ(book.contains(probe + QString::number(n)), model.contains(probe + QString::number(n)))
                    << step;
        const QByteArray json = book.toJson();
        // The parser is reused, and each parse replaces the document of the one before, so the
        // book read has to stand on its own.
        const FavoriteBook read = FavoriteBook::fromJson(parser.parse(json.constData(), size_t(json.size())).value());
        ASSERT_EQ(read.toList(), model) << step << json.toStdString();
        ASSERT_EQ(read, book) << step;
        ASSERT_EQ(read.toJson(), json) << step;
    }
}

TEST(FavoriteBookTest, ReadingKeepsTheFirstOfEachNonEmptyText)
{
    EXPECT_TRUE(readLibraryJson<FavoriteBook>(R"({"a":1})").isEmpty());
    // The empty text, the number, the second "x", null and the object are skipped, and the rest
    // keeps the order of the text.
    const FavoriteBook book = readLibraryJson<FavoriteBook>(R"(["x","",3,"y","x",null,{"k":"z"},"show:é"])");
    EXPECT_EQ(book.toList(), (QStringList{"x", "y", QStringLiteral("show:é")}));
    EXPECT_TRUE(book.contains(QStringLiteral("show:é")));
}
