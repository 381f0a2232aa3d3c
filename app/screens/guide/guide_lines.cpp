#include "app/screens/guide/guide_lines.h"

#include "app/l10n/date_formats.h"
#include "app/l10n/app_localizations.h"

QString guideClockRange(const AppLocalizations& l10n, EpgTime start, EpgTime end)
{
    return l10n.guideTimeRange(formatClock(start.toDateTime()), formatClock(end.toDateTime()));
}

QString programmeLine(const AppLocalizations& l10n, const QString& channelName, EpgTime start, EpgTime end)
{
    // The times read left to right in every language: isolated, an Arabic day before them
    // does not turn the range around.
    const QString range = QChar(0x2066) + guideClockRange(l10n, start, end) + QChar(0x2069);
    return l10n.guideProgrammeLine(channelName, formatDayLabel(start.toDateTime()), range);
}

QString reminderAlertText(const AppLocalizations& l10n, const ProgrammeReminder& reminder,
                          const QDateTime& now)
{
    const bool started = reminder.start <= EpgTime::fromDateTime(now);
    return started ? l10n.guideReminderStarted(reminder.title, reminder.channelName)
                   : l10n.guideReminderStarting(reminder.title, reminder.channelName);
}
