/*
 * Converts the library's microsecond instants to and from QDateTime and ISO-8601 text. Writing
 * splits the instant into UTC date and clock and sets the digits by hand. Reading moves one
 * cursor, `at`, through the text with two small helpers, lets QDateTime resolve the zone, and adds
 * the fraction afterwards. Both directions accept only instants that pass libraryTimeInRange.
 */
#include "core/library/library_time.h"

#include <QTimeZone>


using std::chrono::microseconds;

namespace {

constexpr qint64 libraryMicrosPerSecond = 1'000'000;

// Years 1 to 9999 in UTC, the ones the four-digit form writes and reads back as the same
// instant; the range also keeps the microseconds far from overflowing.
bool libraryTimeInRange(LibraryTime time)
{
    using namespace std::chrono;
    static constexpr LibraryTime first = sys_days(year(1) / January / 1);
    static constexpr LibraryTime end = sys_days(year(10000) / January / 1);
    // The end is exclusive, so the last microsecond of year 9999 still belongs to the range.
    return time >= first && time < end;
}

// Reads exactly `count` ASCII digits at `at`; -1 when they are not there.
int libraryTimeDigits(QStringView text, qsizetype& at, int count)
{
    // The cursor moves only on success, so after -1 the caller can still try something else at the
    // same place.
    if (at + count > text.size()) return -1;
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = text[at + i].unicode();
        if (c < u'0' || c > u'9') return -1;
        value = value * 10 + (c - u'0');
    }
    at += count;
    return value;
}

// Callers ignore the answer where the character is optional; the cursor then simply stays.
bool libraryTimeTake(QStringView text, qsizetype& at, char16_t c)
{
    if (at < text.size() && text[at].unicode() == c) {
        ++at;
        return true;
    }
    return false;
}

} // namespace

LibraryTime libraryTimeOf(const QDateTime& time)
{
    return LibraryTime(microseconds(time.toMSecsSinceEpoch() * 1000));
}

QDateTime dateTimeOf(LibraryTime time)
{
    const qint64 micros = time.time_since_epoch().count();
    // Towards the past, so a time just before 1970 stays before it.
    const qint64 ms = micros >= 0 ? micros / 1000 : -((-micros + 999) / 1000);
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

int libraryTimeChars(LibraryTime time, char* out)
{
    using namespace std::chrono;
    const sys_days day = floor<days>(time);
    const year_month_day date(day);
    const hh_mm_ss<microseconds> clock(time - day);
    if (!libraryTimeInRange(time)) return 0;
    const int year = int(date.year());
    const qint64 fraction = clock.subseconds().count();
    // Written by hand: this runs for every entry of a 5000-entry book on every progress write.
    int used = 0;
    // Fills a field from its last digit back, which pads with zeros: 7 in two places gives "07".
    const auto digits = [out, &used](qint64 value, int count) {
        for (int i = count - 1; i >= 0; --i, value /= 10)
            out[used + i] = char('0' + value % 10);
        used += count;
    };
    digits(year, 4);
    out[used++] = '-';
    digits(unsigned(date.month()), 2);
    out[used++] = '-';
    digits(unsigned(date.day()), 2);
    out[used++] = 'T';
    digits(clock.hours().count(), 2);
    out[used++] = ':';
    digits(clock.minutes().count(), 2);
    out[used++] = ':';
    digits(clock.seconds().count(), 2);
    out[used++] = '.';
    digits(fraction / 1000, 3);
    // The text is 24 characters long, or 27 with these three digits, well within
    // libraryTimeMaxChars.
    if (fraction % 1000 != 0) digits(fraction % 1000, 3);
    out[used++] = 'Z';
    return used;
}

QString libraryTimeText(LibraryTime time)
{
    char text[libraryTimeMaxChars];
    // The buffer gets no terminating zero, so the length must be passed; a length of 0 gives an
    // empty text.
    return QString::fromLatin1(text, libraryTimeChars(time, text));
}

std::optional<LibraryTime> parseLibraryTime(QStringView text)
{
    qsizetype at = 0;
    // The year: four digits, or a sign and four to six.
    int sign = 1;
    // Used as a flag from here on: 0 means there was no sign, so the year has exactly four digits.
    int yearDigits = 4;
    if (libraryTimeTake(text, at, u'-'))
        sign = -1;
    else if (!libraryTimeTake(text, at, u'+'))
        yearDigits = 0;
    int year = 0;
    if (yearDigits == 0) {
        year = libraryTimeDigits(text, at, 4);
    } else {
        qsizetype end = at;
        // isDigit also accepts digits of other scripts; libraryTimeDigits then refuses them with
        // -1, which the check on `year` catches.
        while (end < text.size() && end - at < 6 && text[end].isDigit())
            ++end;
        if (end - at < 4) return std::nullopt;
        year = libraryTimeDigits(text, at, int(end - at));
    }
    if (year < 0) return std::nullopt;
    year *= sign;
    if (year < 1 || year > 9999) return std::nullopt;
    // The first dash decides the form: with it the second is required, without it the month and
    // day follow directly.
    const bool dashes = libraryTimeTake(text, at, u'-');
    const int month = libraryTimeDigits(text, at, 2);
    if (dashes && !libraryTimeTake(text, at, u'-')) return std::nullopt;
    const int day = libraryTimeDigits(text, at, 2);
    const QDate date(year, month, day);
    if (month < 0 || day < 0 || !date.isValid()) return std::nullopt;

    int hour = 0;
    int minute = 0;
    int second = 0;
    qint64 fraction = 0;
    std::optional<int> offsetMinutes;
    if (at < text.size()) {
        if (!libraryTimeTake(text, at, u'T') && !libraryTimeTake(text, at, u' ')) return std::nullopt;
        hour = libraryTimeDigits(text, at, 2);
        if (hour < 0) return std::nullopt;
        // Reads an optional two-digit part. When it is absent the cursor goes back and the value
        // is 0, which is fine; only a colon without digits after it fails. For "20:00Z" the minute
        // is read, and the second, finding "Z", stays 0.
        const auto timePart = [&](int& value) {
            const qsizetype before = at;
            const bool colon = libraryTimeTake(text, at, u':');
            value = libraryTimeDigits(text, at, 2);
            if (value >= 0) return true;
            at = before;
            value = 0;
            return !colon;
        };
        if (!timePart(minute)) return std::nullopt;
        if (!timePart(second)) return std::nullopt;
        if (libraryTimeTake(text, at, u'.') || libraryTimeTake(text, at, u',')) {
            int digits = 0;
            while (at < text.size() && text[at].unicode() >= u'0' && text[at].unicode() <= u'9') {
                // Past the microsecond the digits are read and dropped.
                if (digits < 6) fraction = fraction * 10 + (text[at].unicode() - u'0');
                ++digits;
                ++at;
            }
            if (digits == 0) return std::nullopt;
            // Scales to microseconds: ".5" is read as 5 with one digit, and five more factors of
            // ten make it 500000.
            for (int i = digits; i < 6; ++i)
                fraction *= 10;
        }
        libraryTimeTake(text, at, u' ');
        if (libraryTimeTake(text, at, u'Z') || libraryTimeTake(text, at, u'z')) {
            offsetMinutes = 0;
        } else if (at < text.size() && (text[at] == u'+' || text[at] == u'-')) {
            const int offsetSign = text[at] == u'-' ? -1 : 1;
            ++at;
            const int offsetHours = libraryTimeDigits(text, at, 2);
            if (offsetHours < 0) return std::nullopt;
            int offsetMins = 0;
            if (at < text.size()) {
                libraryTimeTake(text, at, u':');
                offsetMins = libraryTimeDigits(text, at, 2);
                if (offsetMins < 0 || offsetMins > 59) return std::nullopt;
            }
            // The sign covers hours and minutes together: "-0130" is -(1 * 60 + 30) = -90 minutes.
            offsetMinutes = offsetSign * (offsetHours * 60 + offsetMins);
        }
        // Anything left over makes the whole text invalid rather than being ignored.
        if (at != text.size()) return std::nullopt;
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    }

    const QTime clock(hour, minute, second);
    const QDateTime whole = offsetMinutes ? QDateTime(date, clock, QTimeZone(*offsetMinutes * 60))
                                          : QDateTime(date, clock, Qt::LocalTime);
    if (!whole.isValid()) return std::nullopt;
    // The fraction is added outside QDateTime, which would cut it to milliseconds. It always
    // counts forward, also before 1970: "1969-12-31T23:59:59.5Z" is -1 s plus 500000 µs, so
    // -500000 µs.
    const LibraryTime time(microseconds(whole.toSecsSinceEpoch() * libraryMicrosPerSecond + fraction));
    // An offset can carry the first or last day out of the range.
    if (!libraryTimeInRange(time)) return std::nullopt;
    return time;
}
