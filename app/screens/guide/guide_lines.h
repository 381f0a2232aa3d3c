#pragma once

#include <QDateTime>
#include <QString>

#include "core/epg/epg_time.h"
#include "core/epg/programme_reminder.h"

class AppLocalizations;

// "20:00 – 21:00": the local clock times of a programme's start and end.
QString guideClockRange(const AppLocalizations& l10n, EpgTime start, EpgTime end);
// The programme line of a programme or reminder: the channel, the start's day and the times.
QString programmeLine(const AppLocalizations& l10n, const QString& channelName, EpgTime start, EpgTime end);
// What a reminder's alert says: starting while its start lies after `now`, else started.
QString reminderAlertText(const AppLocalizations& l10n, const ProgrammeReminder& reminder,
                          const QDateTime& now);
