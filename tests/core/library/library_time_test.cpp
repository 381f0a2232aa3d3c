/*
 * Pins down the text form of LibraryTime in both directions: libraryTimeText writes UTC,
 * parseLibraryTime reads a wider range of ISO forms, and written text must read back as the same
 * instant. The range is limited to the years 1 to 9999 on both sides; outside it writing gives an
 * empty string and reading gives no value.
 */
#include <gtest/gtest.h>

#include "core/library/library_time.h"

#include <QTimeZone>

using namespace std::chrono_literals;

TEST(LibraryTimeTest, WritesUtcToTheMicrosecond)
{
    const LibraryTime base = libraryTimeOf(QDateTime(QDate(2026, 3, 1), QTime(20, 5, 7), Qt::UTC));
    EXPECT_EQ(libraryTimeText(base), QStringLiteral("2026-03-01T20:05:07.000Z"));
    EXPECT_EQ(libraryTimeText(base + 123ms), QStringLiteral("2026-03-01T20:05:07.123Z"));
    // Three decimals are written when the fraction is whole milliseconds, six otherwise, so no
    // microsecond is lost.
    EXPECT_EQ(libraryTimeText(base + 123456us), QStringLiteral("2026-03-01T20:05:07.123456Z"));
    EXPECT_EQ(libraryTimeText(base + 1us), QStringLiteral("2026-03-01T20:05:07.000001Z"));
    EXPECT_EQ(libraryTimeText(LibraryTime(-1s)), QStringLiteral("1969-12-31T23:59:59.000Z"));
    // A local time is written in UTC.
    const QDateTime local(QDate(2026, 3, 1), QTime(21, 5, 7), QTimeZone(3600));
    EXPECT_EQ(libraryTimeText(libraryTimeOf(local)), QStringLiteral("2026-03-01T20:05:07.000Z"));
    // QDateTime holds milliseconds, so 123456 µs comes back as 123 ms.
    EXPECT_EQ(dateTimeOf(base + 123456us), QDateTime(QDate(2026, 3, 1), QTime(20, 5, 7, 123), Qt::UTC));
}

TEST(LibraryTimeTest, ReadsIsoDateTimes)
{
    const LibraryTime base = libraryTimeOf(QDateTime(QDate(2026, 3, 1), QTime(20, 5, 7), Qt::UTC));
    // Text without an offset is local time. Building the expected value from Qt::LocalTime keeps
    // those rows true in whatever zone the test runs.
    const LibraryTime localBase = libraryTimeOf(QDateTime(QDate(2026, 3, 1), QTime(20, 5, 7), Qt::LocalTime));
    struct Case {
        const char* text;
        std::optional<LibraryTime> time;
    };
    // Digits past the sixth decimal are cut off, not rounded. An offset is subtracted, so 18:35:07
    // at -0130 is 20:05:07 UTC. The year limit applies after that step: midnight on 1 January of
    // year 1 at +01:00 falls in year 0 and is refused, as is 23:00 on the last day of 9999 at
    // -01:00, which reaches year 10000.
    const Case cases[] = {
        {"2026-03-01T20:05:07.123456Z", base + 123456us},
        {"2026-03-01T20:05:07.1234567Z", base + 123456us},
        {"2026-03-01T20:05:07.5Z", base + 500ms},
        {"2026-03-01T20:05:07Z", base},
        {"2026-03-01 20:05:07z", base},
        {"20260301T200507Z", base},
        {"2026-03-01T21:05:07+01:00", base},
        {"2026-03-01T21:05:07+01", base},
        {"2026-03-01T18:35:07-0130", base},
        {"2026-03-01T20:05:07", localBase},
        {"2026-03-01T20:05Z", base - 7s},
        {"2026-03-01", libraryTimeOf(QDateTime(QDate(2026, 3, 1), QTime(0, 0), Qt::LocalTime))},
        {"2026-02-29T20:05:07Z", std::nullopt},
        {"2026-03-01T24:00:00Z", std::nullopt},
        {"2026-03-01T20:05:07.Z", std::nullopt},
        {"2026-03-01T20:05:07Zx", std::nullopt},
        {"2026-3-1", std::nullopt},
        {"", std::nullopt},
        {"yesterday", std::nullopt},
        // Only the years 1 to 9999, in UTC: other forms named other instants, or overflowed.
        {"+002026-03-01T20:05:07Z", base},
        {"0001-01-01T00:00:00Z", LibraryTime(-62135596800s)},
        {"9999-12-31T23:59:59.999999Z", LibraryTime(253402300799s + 999999us)},
        {"0000-12-31T00:00:00Z", std::nullopt},
        {"-009268-12-31T00:00:00.000Z", std::nullopt},
        {"+010000-01-01T00:00:00Z", std::nullopt},
        {"+999999-12-31T23:59:59Z", std::nullopt},
        {"-999999-01-01T00:00:00Z", std::nullopt},
        {"0001-01-01T00:00:00+01:00", std::nullopt},
        {"9999-12-31T23:00:00-01:00", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseLibraryTime(QString::fromLatin1(c.text)), c.time) << c.text;
    // What is written reads back the same.
    for (const LibraryTime t : {base, base + 1us, base + 999999us, LibraryTime(-1s)})
        EXPECT_EQ(parseLibraryTime(libraryTimeText(t)), t);
    // An instant outside those years has no text rather than one that reads back as another.
    using namespace std::chrono;
    // The last two lie just outside the range, one hour before year 1 and exactly at the start of
    // year 10000.
    for (const LibraryTime t : {LibraryTime(sys_days(year(-9269) / December / 31)),
                                LibraryTime(sys_days(year(0) / December / 31) + 23h),
                                LibraryTime(sys_days(year(10000) / January / 1))})
        EXPECT_EQ(libraryTimeText(t), QString()) << t.time_since_epoch().count();
}
