/*
 * Turns moments into display text: the clock is put together by hand, while dates come from ICU
 * patterns for the interface language. formatSkeleton is the common path for dates; it reads the
 * current locale, takes the pattern from a cache and formats the given fields. The other functions
 * settle which calendar day to hand over and, where needed, set the result into a catalogue
 * sentence.
 */
#include "app/l10n/date_formats.h"

#include <QHash>
#include <QMutex>

#include <memory>

#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include "app/l10n/app_locale.h"
#include "app/l10n/app_localizations_lookup.h"

namespace {

// ICU's locale for the interface language, with Latin digits whatever the language's own.
icu::Locale icuLocale(const QString& language)
{
    icu::Locale locale(language.toLatin1().constData());
    UErrorCode status = U_ZERO_ERROR;
    locale.setKeywordValue("numbers", "latn", status);
    return locale;
}

// Patterns are worked out once per language and skeleton.
icu::UnicodeString patternFor(const QString& language, const char* skeleton)
{
    // Guards the cache and also the building of a pattern, so two threads asking for the same one
    // do the work once. Keys look like "de|MMMd".
    static QMutex mutex;
    static QHash<QString, QString> patterns;
    const QString key = language + QLatin1Char('|') + QLatin1String(skeleton);
    QMutexLocker lock(&mutex);
    if (const auto found = patterns.constFind(key); found != patterns.constEnd())
        return icu::UnicodeString(reinterpret_cast<const UChar*>(found->utf16()), int32_t(found->size()));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(icuLocale(language), status));
    icu::UnicodeString pattern;
    if (U_SUCCESS(status)) pattern = generator->getBestPattern(icu::UnicodeString(skeleton), status);
    // On failure the skeleton itself serves as the pattern. It is cached like any other, so the
    // failure is not retried.
    if (U_FAILURE(status) || pattern.isEmpty()) pattern = icu::UnicodeString(skeleton);
    patterns.insert(key, QString(reinterpret_cast<const QChar*>(pattern.getBuffer()), pattern.length()));
    return pattern;
}

QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

QString formatSkeleton(const QDate& date, const QTime& time, const char* skeleton)
{
    // Script and region are left out, so dates follow the language alone, as the text tables do.
    const QString language = currentLocale().normalizedLanguage().toLower();
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(patternFor(language, skeleton), icuLocale(language), status);
    // The fallback is the plain ISO date; the time is not part of it.
    if (U_FAILURE(status)) return date.toString(Qt::ISODate);
    // The wall-clock fields are given as UTC and formatted in UTC: no zone is applied twice.
    std::unique_ptr<icu::TimeZone> utc(icu::TimeZone::createTimeZone("UTC"));
    // ICU clones the zone here, so the unique_ptr keeps owning its own object.
    format.setTimeZone(*utc);
    const qint64 millis = QDateTime(date, time, Qt::UTC).toMSecsSinceEpoch();
    icu::UnicodeString text;
    format.format(UDate(millis), text);
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

QString formatClock(const QDateTime& time)
{
    const QTime local = time.toLocalTime().time();
    return twoDigits(local.hour()) + QLatin1Char(':') + twoDigits(local.minute());
}

QString formatWhen(const QDateTime& time, const QDateTime& now)
{
    const QDateTime local = time.toLocalTime();
    // Counts calendar days, not spans of 24 hours. A time tomorrow gives -1 and so falls through
    // to the date forms below.
    const qint64 days = local.date().daysTo(now.toLocalTime().date());
    const QString clock = formatClock(time);
    const AppLocalizations& l10n = currentL10n();
    if (days == 0) return l10n.commonWhenToday(clock);
    if (days == 1) return l10n.commonWhenYesterday(clock);
    // 31 December seen on 2 January is two days back but in another year, so it gets the date with
    // its year and no clock.
    if (local.date().year() == now.toLocalTime().date().year())
        return l10n.commonWhenDateTime(formatSkeleton(local.date(), local.time(), "MMMd"), clock);
    return formatSkeleton(local.date(), local.time(), "yMMMd");
}

QString formatDayLabel(const QDateTime& time)
{
    const QDateTime local = time.toLocalTime();
    return currentL10n().commonDayLabel(formatSkeleton(local.date(), local.time(), "EEEE"),
                                        formatSkeleton(local.date(), local.time(), "MMMd"));
}

QString formatCalendarDay(const QDateTime& time)
{
    // Midnight only fills the parameter, as the skeleton has no time fields.
    return formatSkeleton(time.date(), QTime(0, 0), "yMMMMd");
}

QString formatDate(const QDateTime& time)
{
    // Converting first can change the day: 23:30 UTC is already the next date in a zone two hours
    // ahead.
    const QDateTime local = time.toLocalTime();
    return formatSkeleton(local.date(), local.time(), "yMMMMd");
}
