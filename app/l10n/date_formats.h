#pragma once

#include <QDateTime>
#include <QString>

// Times and dates in the interface language, from the localization library's patterns for
// the skeletons "MMMd", "yMMMd", "yMMMMd" and "EEEE"; digits are always Latin.

// "09:05": local 24-hour clock, not localized.
QString formatClock(const QDateTime& time);
// Today or yesterday with the clock (by calendar date, so 23:59 yesterday seen at 00:01 is
// yesterday), else the short date with the clock in the same year, else the date with its year.
QString formatWhen(const QDateTime& time, const QDateTime& now);
// The weekday and the short date, as the guide labels a day.
QString formatDayLabel(const QDateTime& time);
// The long date of the time's own calendar day, without conversion to local time.
QString formatCalendarDay(const QDateTime& time);
// The long date of the local time.
QString formatDate(const QDateTime& time);

// A date of the current interface language by skeleton, for the local wall-clock date and time
// given (no time zone conversion).
QString formatSkeleton(const QDate& date, const QTime& time, const char* skeleton);
