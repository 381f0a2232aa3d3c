/*
 * Turns a time stamp's text into an instant by counting days from 1970, adding the clock fields as
 * seconds and subtracting the zone offset. The UTF-8 overload tries a fixed 20-byte layout first
 * and hands other text to the general parser, widening it to UTF-16 only if it holds non-ASCII
 * bytes. Both routes must apply the same month and day limits and the same arithmetic, or equal
 * stamps would differ by spelling.
 */
#include "xmltv_time.h"

#include "core/models/text_rules.h"

#include <QString>

#include <cstring>

namespace {

// Days from 1970-01-01 to the first of a month of the proleptic Gregorian calendar.
qint64 daysFromCivil(qint64 y, unsigned m, unsigned d)
{
    // Years start in March here, so a leap day falls at the end: January 1970 counts as month 10
    // of 1969.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to keep yoe within
    // 0-399.
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + qint64(doe) - 719468;
}

template <typename Char> std::optional<EpgTime> parse(const Char* s, qsizetype n)
{
    qsizetype b = 0, e = n;
    while (b < e && isTrimSpace(char16_t(s[b])))
        ++b;
    while (e > b && isTrimSpace(char16_t(s[e - 1])))
        --e;
    const auto digit = [&](qsizetype i) { return i < e && s[i] >= '0' && s[i] <= '9'; };
    const auto pair = [&](qsizetype i) { return int(s[i] - '0') * 10 + int(s[i + 1] - '0'); };
    qsizetype i = b;
    for (int k = 0; k < 8; ++k)
        if (!digit(i + k)) return std::nullopt;
    const int year = pair(i) * 100 + pair(i + 2);
    const int month = pair(i + 4);
    const int day = pair(i + 6);
    i += 8;
    // Fields are taken in whole pairs; a lone digit stays unread and fails the end check, as in
    // "202403011".
    int fields[3] = {0, 0, 0};
    for (int& field : fields) {
        if (!(digit(i) && digit(i + 1))) break;
        field = pair(i);
        i += 2;
    }
    while (i < e && isPatternSpace(char16_t(s[i])))
        ++i;
    int sign = 0;
    if (i < e && (s[i] == '+' || s[i] == '-')) {
        sign = s[i] == '+' ? 1 : -1;
        ++i;
    }
    int offset[2] = {0, 0};
    for (int& part : offset) {
        if (!(digit(i) && digit(i + 1))) break;
        part = pair(i);
        i += 2;
    }
    if (i != e) return std::nullopt;
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    // Counting from the first of the month lets day 31 roll over: 20240231 gives 2 March.
    qint64 seconds = (daysFromCivil(year, unsigned(month), 1) + day - 1) * 86400 + qint64(fields[0]) * 3600 +
                     qint64(fields[1]) * 60 + fields[2];
    // Local time is ahead of UTC when the sign is plus, so 12:00 +0100 becomes 11:00.
    seconds -= sign * (qint64(offset[0]) * 3600 + qint64(offset[1]) * 60);
    return EpgTime::fromMicros(seconds * 1'000'000);
}

} // namespace

std::optional<EpgTime> parseXmltvTime(QStringView text)
{
    return parse(text.utf16(), text.size());
}

std::optional<EpgTime> parseXmltvTime(std::string_view utf8)
{
    // Nearly every guide writes "YYYYMMDDhhmmss +hhmm": read that form at once.
    if (utf8.size() == 20 && utf8[14] == ' ' && (utf8[15] == '+' || utf8[15] == '-')) {
        quint64 date = 0, clock = 0;
        quint32 zone = 0;
        std::memcpy(&date, utf8.data(), 8);
        std::memcpy(&clock, utf8.data() + 6, 8); // hhmmss, after the day's two digits again
        std::memcpy(&zone, utf8.data() + 16, 4);
        const auto allDigits = [](quint64 x, quint64 high, quint64 six) {
            // A digit byte is 0x30-0x39: its high half is 3 and stays 3 after adding 6, whereas
            // ':' (0x3A) becomes 0x40.
            return (x & high) == (high & 0x3030303030303030ull) && ((x + six) & high) == (high & 0x3030303030303030ull);
        };
        if (allDigits(date, 0xF0F0F0F0F0F0F0F0ull, 0x0606060606060606ull) &&
            allDigits(clock, 0xF0F0F0F0F0F0F0F0ull, 0x0606060606060606ull) &&
            allDigits(zone, 0xF0F0F0F0ull, 0x06060606ull)) {
            const auto pair = [&](size_t i) { return int(utf8[i] - '0') * 10 + int(utf8[i + 1] - '0'); };
            const int month = pair(4);
            const int day = pair(6);
            if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
            const qint64 days = daysFromCivil(pair(0) * 100 + pair(2), unsigned(month), 1) + day - 1;
            qint64 seconds = days * 86400 + qint64(pair(8)) * 3600 + qint64(pair(10)) * 60 + pair(12);
            const int sign = utf8[15] == '+' ? 1 : -1;
            seconds -= sign * (qint64(pair(16)) * 3600 + qint64(pair(18)) * 60);
            return EpgTime::fromMicros(seconds * 1'000'000);
        }
    }
    // Beyond ASCII, one character spans several bytes, so the space tests need decoded UTF-16
    // units.
    for (const char c : utf8)
        if (static_cast<unsigned char>(c) >= 0x80)
            return parseXmltvTime(QStringView(QString::fromUtf8(utf8.data(), qsizetype(utf8.size()))));
    return parse(reinterpret_cast<const unsigned char*>(utf8.data()), qsizetype(utf8.size()));
}
