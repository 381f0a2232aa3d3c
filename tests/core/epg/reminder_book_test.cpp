/*
 * Checks how programme reminders are identified, kept and handed out. A reminder's id joins the
 * channel's key with the start in milliseconds, and the book holds one reminder per id in order of
 * start. Adding and collecting work on const books and return their result, so a caller has to
 * store it. collect splits a book by a given time into what is due and what remains, and toJson
 * and fromJson carry a book to a compact list of rows and back.
 */
#include "core/epg/reminder_book.h"
#include "core/models/library_keys.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace {

// The texts end in Z: without it Qt's ISO reading would take them as local time and the results
// would hang on the machine's zone.
EpgTime bookUtc(const char* text)
{
    return EpgTime::fromDateTime(QDateTime::fromString(QString::fromLatin1(text), Qt::ISODate));
}

ProgrammeReminder bookReminder(const char* key, const char* start, const char* end,
                               const char* title = "Noticias")
{
    return ProgrammeReminder{QString::fromUtf8(key), QStringLiteral("La 1"), QString::fromUtf8(title),
                             bookUtc(start), bookUtc(end)};
}

// array() of a document that is not a list gives an empty array, so an object or text that is not
// JSON comes out as an empty book.
ReminderBook parsedBook(const char* text)
{
    return ReminderBook::fromJson(QJsonDocument::fromJson(text).array());
}

} // namespace

TEST(ProgrammeReminder, OfTakesTheChannelsKeyAndTheProgrammesTimes)
{
    ChannelFields fields;
    fields.name = QStringLiteral("La 1 HD");
    fields.url = QStringLiteral("  http://iptv.example/live/u/p/77.ts ");
    const ChannelPtr entry = Channel::create(fields);
    const Channel& channel = *entry;
    // The start is negative so that rounding down differs from truncation, which would turn -1 /
    // 1000 into 0 and end the id in "|0".
    const Programme programme{EpgTime::fromMicros(-1),
                              bookUtc("2025-06-10T21:00:00Z"),
                              QStringLiteral("Telediario"),
                              std::nullopt,
                              std::nullopt,
                              std::nullopt,
                              false};
    const ProgrammeReminder made = ProgrammeReminder::of(channel, programme);
    EXPECT_EQ(made.channelKey, contentKey(channel));
    EXPECT_EQ(made.channelName, "La 1 HD");
    EXPECT_EQ(made.title, "Telediario");
    EXPECT_EQ(made.end, programme.stop);
    // One microsecond before 1970 is the millisecond -1.
    EXPECT_EQ(made.id(), contentKey(channel) + "|-1");

    ReminderBook book;
    EXPECT_FALSE(book.contains(channel, programme));
    book = book.add(made);
    EXPECT_TRUE(book.contains(channel, programme));
    Programme retitled = programme;
    retitled.title = QStringLiteral("Otra cosa");
    EXPECT_TRUE(book.contains(channel, retitled)); // same channel and start: the same reminder
    EXPECT_TRUE(book.remove(ProgrammeReminder::of(channel, retitled)).isEmpty());
}

TEST(ReminderBook, OneReminderPerIdSortedByStart)
{
    // The two "a" entries share key and start but differ in title and end, so neither of those
    // takes part in the id.
    const ReminderBook book({bookReminder("b", "2025-06-10T22:00:00Z", "2025-06-10T23:00:00Z"),
                             bookReminder("a", "2025-06-10T20:00:00Z", "2025-06-10T21:00:00Z", "Primero"),
                             bookReminder("a", "2025-06-10T20:00:00Z", "2025-06-10T21:30:00Z", "Después")});
    ASSERT_EQ(book.size(), 2);
    EXPECT_EQ(book.reminders()[0].title, "Después"); // the later one replaces the earlier
    EXPECT_EQ(book.reminders()[0].end, bookUtc("2025-06-10T21:30:00Z"));
    EXPECT_EQ(book.reminders()[1].channelKey, "b");
    EXPECT_EQ(book.add(bookReminder("a", "2025-06-10T20:00:00Z", "2025-06-10T21:00:00Z")).size(), 2);
    EXPECT_EQ(
        book.add(bookReminder("c", "2025-06-10T19:00:00Z", "2025-06-10T19:30:00Z")).reminders()[0].channelKey,
        "c");
}

TEST(ReminderBook, CollectFromOneMinuteBeforeTheStartUntilTheEnd)
{
    const ReminderBook book({bookReminder("k", "2025-06-10T20:00:00Z", "2025-06-10T21:00:00Z")});
    struct Row {
        const char* now;
        bool due;
        bool remains;
    };
    // Too early, the reminder stays; from 19:59:00 on it is handed out and leaves the book; once
    // its end has come it is dropped without being due. The first instant of the span is included,
    // the end is not.
    const Row rows[] = {
        {"2025-06-10T19:58:59Z", false, true},  {"2025-06-10T19:59:00Z", true, false},
        {"2025-06-10T20:30:00Z", true, false},  {"2025-06-10T20:59:59Z", true, false},
        {"2025-06-10T21:00:00Z", false, false}, {"2025-06-11T08:00:00Z", false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.now);
        const ReminderBook::Collected collected = book.collect(bookUtc(row.now));
        EXPECT_EQ(collected.due.size(), row.due ? 1 : 0);
        EXPECT_EQ(collected.remaining.size(), row.remains ? 1 : 0);
    }
    // One millisecond short of the minute before the start, so rounding the time to a full second
    // would wrongly make it due.
    EXPECT_EQ(book.collect(bookUtc("2025-06-10T19:58:59.999Z")).due.size(), 0);
}

TEST(ReminderBook, JsonInBookOrderWithTheKeysInTheirOrder)
{
    // The later start is given first, and the JSON must have it second, since the book sorts.
    // Times are milliseconds since 1970, so 3600000 is one hour into the first day.
    const ReminderBook book(
        {bookReminder("live:2", "2025-06-10T22:00:00Z", "2025-06-10T23:00:00Z", "Cine \"clásico\""),
         bookReminder("live:1", "1970-01-01T00:00:00Z", "1970-01-01T01:00:00Z")});
    EXPECT_EQ(
        book.toJson(),
        QByteArray(
            R"([{"k":"live:1","n":"La 1","t":"Noticias","s":0,"e":3600000},)"
            R"({"k":"live:2","n":"La 1","t":"Cine \"clásico\"","s":1749592800000,"e":1749596400000}])"));
    EXPECT_EQ(parsedBook(book.toJson().constData()), book);
    EXPECT_EQ(ReminderBook().toJson(), "[]");
}

TEST(ReminderBook, MalformedStoredRowsAreSkipped)
{
    struct Row {
        const char* text;
        qsizetype size;
    };
    // A row is lost for a missing e or t, a number as k, text as s, or a fraction. An unknown
    // member such as x is ignored, the order of members is free, and a bad row takes no other with
    // it: of the last list's three, two stay.
    const Row rows[] = {
        {R"({"k":"a","n":"n","t":"t","s":1,"e":2})", 0}, // not a list
        {"[1, 2, \"x\", null, true]", 0},
        {"[{}, {}]", 0},
        {R"([{"k":"a","n":"n","t":"t","s":1}])", 0},
        {R"([{"k":"a","n":"n","s":1,"e":2}])", 0},
        {R"([{"k":1,"n":"n","t":"t","s":1,"e":2}])", 0},
        {R"([{"k":"a","n":"n","t":"t","s":"1","e":2}])", 0},
        {R"([{"k":"a","n":"n","t":"t","s":1.5,"e":2}])", 0},
        {R"([{"k":"a","n":"n","t":"t","s":1e3,"e":2000}])", 1}, // a whole number, however written
        {R"([{"k":"a","n":"n","t":"t","s":99999999999999999999,"e":2}])", 0},
        {R"([{"k":"a","n":"n","t":"t","s":9000000000000000,"e":9000000000000001}])", 0}, // out of range
        {R"([{"k":"a","n":"n","t":"t","s":-1000,"e":2000,"x":[1]}])", 1},
        {R"([{"e":2,"s":1,"t":"t","n":"n","k":"a"}, {"k":"b"}, {"k":"c","n":"n","t":"t","s":1,"e":2}])", 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // An object is passed on as an object, since array() would make it an empty list and the
        // first row would no longer try what fromJson does with one.
        EXPECT_EQ(ReminderBook::fromJson(QJsonDocument::fromJson(row.text).isArray()
                                             ? QJsonValue(QJsonDocument::fromJson(row.text).array())
                                             : QJsonValue(QJsonDocument::fromJson(row.text).object()))
                      .size(),
                  row.size);
    }
}
