#pragma once

#include <QDateTime>
#include <QString>
#include <QStringView>

#include <chrono>
#include <optional>

// An instant of the library's records (history, progress, viewing events): microseconds since
// 1970-01-01 in UTC. QDateTime keeps milliseconds only, so a stored ".123456Z" would not survive it.
using LibraryTime = std::chrono::sys_time<std::chrono::microseconds>;

LibraryTime libraryTimeOf(const QDateTime& time);
// The instant to the millisecond, in UTC.
QDateTime dateTimeOf(LibraryTime time);

// "2026-03-01T20:00:00.123Z", with three more digits when the microseconds are not zero.
QString libraryTimeText(LibraryTime time);
// The same text into `out`, which has room for libraryTimeMaxChars; answers its length, 0 (no
// text) for an instant outside the years 1 to 9999, which has no such form.
constexpr int libraryTimeMaxChars = 40;
int libraryTimeChars(LibraryTime time, char* out);
// ISO-8601: a date ("2026-03-01" or "20260301"), optionally "T" or a blank and a time to the
// minute, second or fraction of a second, then "Z", an offset ("+01", "+01:00", "-0130") or
// nothing for local time. Nothing when the text is not such a date-time, names no real one or
// one outside the years 1 to 9999 in UTC.
std::optional<LibraryTime> parseLibraryTime(QStringView text);
