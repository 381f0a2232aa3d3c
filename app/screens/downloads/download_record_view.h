#pragma once

#include <QString>

#include "app/l10n/app_localizations.h"
#include "core/downloads/download_record.h"

// What a screen shows of one record, in the current language: the dialog's row and the status
// menu of a download button read the same values.
struct DownloadRecordView {
    // The status indicator: "spinner" (no value), "progress" (value), "paused", "failed",
    // "converting" (value, or spinning at -1), "warning" or "done".
    QString indicator;
    double indicatorValue = -1; // -1 while unknown: the indicator spins
    QString statusLabel;
    QString failureText;    // empty without a failure
    QString conversionText; // empty without a conversion outcome
    bool conversionWarns = false;
    QString sizeLine; // status and size joined by " · "
    QString tooltip;  // status, then the failure or else the conversion text on a new line
    // The row's bar: "none", "spinner" or "value" (barValue, 0 when an interrupted download has
    // no total).
    QString bar;
    double barValue = 0;

    bool operator==(const DownloadRecordView&) const = default;
};

DownloadRecordView downloadRecordView(const DownloadRecord& record, const AppLocalizations& l10n);

// A conversion outcome that kept the original for want of something: shown in amber.
bool downloadConversionWarns(ConversionState state);

// The status menu's actions for a status, in menu order: "pause", "resume", "retry",
// "showFolder", "skipConversion", "cancel", "delete".
QStringList downloadMenuActions(DownloadStatus status);
// The dialog row's buttons for a status, in order: "showFolder", "skipConversion", "pause",
// "resume" or "retry", then "cancel" or "delete".
QStringList downloadRowActions(DownloadStatus status);
// The menu text of an action ("" for an unknown one).
QString downloadActionText(const QString& action, const AppLocalizations& l10n);
