#include "core/epg/scheduled_event.h"

#include "core/models/text_rules.h"

#include <QHash>
#include <QRegularExpression>

#include <array>
#include <cstdlib>
#include <limits>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The name pattern with the program's text rules written out: "\s" as the pattern-space set,
// ASCII digits, "." short of line terminators, the zone words folded by hand (ASCII only) and
// "\b" after them as "no ASCII word character follows". "\z": the title runs to the very end.
const QRegularExpression& schedulePattern()
{
    static const QRegularExpression pattern = [] {
        const QString space = QStringLiteral(
            "[\\x{9}-\\x{D}\\x{20}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}"
            "\\x{3000}\\x{FEFF}]");
        const QString notSpace = QStringLiteral(
            "[^\\x{9}-\\x{D}\\x{20}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}\\x{205F}"
            "\\x{3000}\\x{FEFF}]");
        const QString any = QStringLiteral("[^\\n\\r\\x{2028}\\x{2029}]");
        QString text = QStringLiteral(
            "^{s}*[\\[(]?{s}*(?:(?<d>[0-9]{1,2})[/"
            "\\-.](?<m>[0-9]{1,2}){s}+)?(?<h>[0-9]{1,2}):(?<min>[0-9]{2}){s}*"
            "(?:(?<tz>[Cc][Dd][Mm][Xx]|[Mm][Xx]|[Cc][Ss][Tt])(?![A-Za-z0-9_])\\.?)?{s}*[\\])]?{s}*"
            "[.\\-\\x{2013}\\x{2014}:|]*{s}*(?<title>{ns}{any}*)\\z");
        // Blank runs are possessive: what follows each can never begin with a blank, and a long
        // run of blanks must not be split every possible way when the match fails.
        text.replace(QLatin1StringView("{s}*"), space + QStringLiteral("*+"));
        text.replace(QLatin1StringView("{s}+"), space + QStringLiteral("++"));
        text.replace(QLatin1StringView("{ns}"), notSpace);
        text.replace(QLatin1StringView("{any}"), any);
        QRegularExpression compiled(text);
        compiled.optimize();
        return compiled;
    }();
    return pattern;
}

// What the pattern needs before the title, checked by hand so the pattern runs only on names
// that can match: blanks, an optional bracket, blanks, then "H:MM" or "D/M" + blanks + "H:MM"
// (one or two digits each, "/", "-" or "." between day and month). Names that merely start with
// a digit ("24h", "4K") stop here.
bool mayStartWithTime(QStringView name)
{
    const qsizetype size = name.size();
    qsizetype i = 0;
    const auto skipBlanks = [&] {
        while (i < size && isPatternSpace(name[i].unicode()))
            ++i;
    };
    const auto digits = [&](int most) {
        int count = 0;
        while (count < most && i < size && isAsciiDigit(name[i].unicode())) {
            ++i;
            ++count;
        }
        return count;
    };
    const auto clock = [&] {
        if (digits(2) == 0 || i >= size || name[i] != u':') return false;
        ++i;
        return digits(2) == 2;
    };
    skipBlanks();
    if (i < size && (name[i] == u'[' || name[i] == u'(')) ++i;
    skipBlanks();
    const qsizetype first = i;
    if (digits(2) == 0 || i >= size) return false;
    if (name[i] == u':') {
        i = first;
        return clock();
    }
    if (name[i] != u'/' && name[i] != u'-' && name[i] != u'.') return false;
    ++i;
    if (digits(2) == 0 || i >= size || !isPatternSpace(name[i].unicode())) return false;
    skipBlanks();
    return clock();
}

constexpr qint64 msPerDay = 86'400'000;
constexpr qint64 msPerHour = 3'600'000;

// Milliseconds since 1970 of a date and clock time read as UTC.
qint64 wallMillis(QDate date, int hour, int minute)
{
    return (date.toJulianDay() - QDate(1970, 1, 1).toJulianDay()) * msPerDay +
           (qint64(hour) * 60 + minute) * 60'000;
}

int offsetAt(const QTimeZone& zone, qint64 utcMillis)
{
    return zone.offsetFromUtc(QDateTime::fromMSecsSinceEpoch(utcMillis, Qt::UTC));
}

// The instant of a wall-clock time in a zone. In a gap: the time plus the gap; in the
// repeated hour: the earlier instant.
qint64 zoneInstant(const QTimeZone& zone, qint64 wall)
{
    const qint64 before = qint64(offsetAt(zone, wall - msPerDay)) * 1000;
    const qint64 after = qint64(offsetAt(zone, wall + msPerDay)) * 1000;
    const qint64 first = wall - before;
    const qint64 second = wall - after;
    const bool firstFits = qint64(offsetAt(zone, first)) * 1000 == before;
    const bool secondFits = qint64(offsetAt(zone, second)) * 1000 == after;
    if (firstFits && secondFits) return std::min(first, second);
    if (firstFits) return first;
    if (secondFits) return second;
    return first; // skipped by a gap: with the offset before it, that is the time plus the gap
}

// Zone look-ups are slow next to the parse, and a list announces the same few clock times over
// and over: the last answers are kept per thread.
struct ZoneAnswers {
    QByteArray zoneId;
    QHash<qint64, qint64> instants;
    qint64 referenceNow = std::numeric_limits<qint64>::min();
    QDate referenceDate;
};

ZoneAnswers& zoneAnswers(const QTimeZone& zone)
{
    thread_local ZoneAnswers answers;
    if (answers.zoneId != zone.id() || answers.instants.size() > 4096) {
        answers = ZoneAnswers();
        answers.zoneId = zone.id();
    }
    return answers;
}

qint64 cachedZoneInstant(const QTimeZone& zone, qint64 wall)
{
    ZoneAnswers& answers = zoneAnswers(zone);
    const auto found = answers.instants.constFind(wall);
    if (found != answers.instants.cend()) return *found;
    const qint64 instant = zoneInstant(zone, wall);
    answers.instants.insert(wall, instant);
    return instant;
}

QDate localDate(const QTimeZone& zone, qint64 nowMs)
{
    ZoneAnswers& answers = zoneAnswers(zone);
    if (answers.referenceNow != nowMs) {
        answers.referenceDate = QDateTime::fromMSecsSinceEpoch(nowMs, Qt::UTC).toTimeZone(zone).date();
        answers.referenceNow = nowMs;
    }
    return answers.referenceDate;
}

struct LengthRule {
    std::vector<const char16_t*> words;
    std::chrono::minutes length;
};

bool containsWord(QStringView text, QStringView word)
{
    for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + 1)) {
        if (isWordBoundary(text, at) && isWordBoundary(text, at + word.size())) return true;
    }
    return false;
}

} // namespace

std::chrono::minutes estimatedEventLength(QStringView title)
{
    static const std::array<LengthRule, 6> rules{{
        {{u"ufc", u"box", u"boxeo", u"boxing", u"wwe", u"lucha libre", u"aew"}, 240min},
        {{u"nfl"}, 210min},
        {{u"mlb", u"beisbol", u"béisbol", u"baseball"}, 180min},
        {{u"tenis", u"tennis", u"atp", u"wta"}, 180min},
        {{u"f1", u"formula 1", u"fórmula 1", u"motogp", u"nascar", u"indycar"}, 150min},
        {{u"nba", u"basquet", u"basquetbol", u"baloncesto", u"basketball", u"wnba"}, 150min},
    }};
    const QString lower = lowerCased(title);
    for (const LengthRule& rule : rules) {
        for (const char16_t* word : rule.words) {
            if (containsWord(lower, QStringView(word))) return rule.length;
        }
    }
    return 120min;
}

std::optional<ScheduledEvent> parseScheduledEvent(QStringView name, EpgTime now, const QTimeZone& zone)
{
    if (!mayStartWithTime(name)) return std::nullopt;
    const QRegularExpressionMatch match = schedulePattern().match(name);
    if (!match.hasMatch()) return std::nullopt;
    const int hour = match.capturedView(u"h").toInt();
    const int minute = match.capturedView(u"min").toInt();
    if (hour > 23 || minute > 59) return std::nullopt;
    const QString title = trimText(match.captured(u"title"));
    if (title.isEmpty()) return std::nullopt;

    const bool fixedOffset = match.hasCaptured(u"tz");
    const qint64 nowMs = now.millis();
    const QDate reference = fixedOffset
                                ? QDateTime::fromMSecsSinceEpoch(nowMs - 6 * msPerHour, Qt::UTC).date()
                                : localDate(zone, nowMs);
    std::vector<QDate> dates;
    if (match.hasCaptured(u"d")) {
        const int day = match.capturedView(u"d").toInt();
        const int month = match.capturedView(u"m").toInt();
        if (day < 1 || day > 31 || month < 1 || month > 12) return std::nullopt;
        for (int year = reference.year() - 1; year <= reference.year() + 1; ++year) {
            if (QDate::isValid(year, month, day)) dates.emplace_back(year, month, day);
        }
        if (dates.empty()) return std::nullopt;
    } else {
        dates = {reference.addDays(-1), reference, reference.addDays(1)};
    }

    const qint64 lengthMs = std::chrono::milliseconds(estimatedEventLength(title)).count();
    std::optional<qint64> start;
    qint64 nearest = 0;
    qint64 nearestDistance = 0;
    for (const QDate& date : dates) {
        const qint64 wall = wallMillis(date, hour, minute);
        const qint64 candidate = fixedOffset ? wall + 6 * msPerHour : cachedZoneInstant(zone, wall);
        if (candidate <= nowMs && nowMs < candidate + lengthMs) {
            start = candidate;
            break;
        }
        const qint64 distance = std::llabs(candidate - nowMs);
        if (date == dates.front() || distance < nearestDistance) {
            nearest = candidate;
            nearestDistance = distance;
        }
    }
    const qint64 startMs = start.value_or(nearest);
    const auto startTime = EpgTime::fromMillis(startMs);
    if (!startTime) return std::nullopt;
    return ScheduledEvent{*startTime, *startTime + std::chrono::milliseconds(lengthMs), title};
}
