#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

#include "app/l10n/app_localizations.h"
#include "core/library/continue_watching.h"
#include "core/library/watch_progress.h"
#include "core/models/channel.h"
#include "core/models/series.h"

// What the library's rows and cards say of an entry: the watched badge, the progress bar, a
// continue card's lines, a history line and the season a series page opens on. The screens only
// lay these out.

struct WatchBadge {
    enum class Kind { none, watched, inProgress };
    Kind kind = Kind::none;
    QString position; // clock text, for inProgress
    QString tooltip;
};

// Nothing below 15 s, the check once completed, else the position.
WatchBadge watchBadgeOf(const std::optional<WatchProgress>& progress, const AppLocalizations& texts);
QString watchBadgeKindName(WatchBadge::Kind kind); // "", "watched", "in-progress"
// The fill of a row's progress bar while in progress (15 s or more, not completed).
std::optional<double> progressBarOf(const std::optional<WatchProgress>& progress);

// The time left of a card: whole minutes rounded up, at least one.
QString remainingLabel(const WatchProgress& progress, const AppLocalizations& texts);
// The card's detail: the episode's position or the movie's group, "next" added for a next
// episode; the detached message instead for an entry in another window.
QString continueDetailLine(const ContinueItem& item, bool detached, const AppLocalizations& texts);

// "Watched", "Stopped at …" from 15 s, or none (live channels, detached entries, untouched).
std::optional<QString> historyProgressText(const Channel& entry, const std::optional<WatchProgress>& progress,
                                           bool detached, const AppLocalizations& texts);
// The kind, the time against now and the progress text when there is one.
QString historyLine(const Channel& entry, const QDateTime& time, const QDateTime& now,
                    const std::optional<WatchProgress>& progress, bool detached, const AppLocalizations& texts);

// The season a series page opens on: that of the selected entry when it is one of its
// episodes, else the first season, or none without season numbers.
std::optional<qint64> openingSeason(const Series& series, const Channel* selected);
