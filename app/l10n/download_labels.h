#pragma once

#include <QString>

#include <optional>

#include "app/l10n/app_localizations.h"
#include "core/downloads/download_record.h"

// Display texts of download states; pure functions of the record and the catalogue.
struct DownloadRecordLabels {
    static QString statusLabel(const DownloadRecord& record, const AppLocalizations& l10n);
    static std::optional<QString> failureMessage(const DownloadRecord& record, const AppLocalizations& l10n);
    static std::optional<QString> conversionMessage(const DownloadRecord& record, const AppLocalizations& l10n);
};

struct DownloadBlockLabels {
    static QString message(DownloadBlock block, const AppLocalizations& l10n);
};
