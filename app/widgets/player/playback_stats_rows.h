#pragma once

#include <QColor>
#include <QHash>
#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

#include "core/player/diagnostic_line.h"
#include "core/player/engine_policy.h"
#include "core/player/video_fit.h"

class AppLocalizations;

// The growth of each counter line between two refreshes, by label. Labels that disappear keep
// their last value; growth may be negative (a new engine counts from zero again).
class PlaybackStatsCounters {
public:
    // Counter lines whose value is not a whole number are left alone.
    void record(const QList<DiagnosticLine>& lines);
    qint64 growth(const QString& label) const { return deltas_.value(label, 0); }

private:
    QHash<QString, qint64> previous_;
    QHash<QString, qint64> deltas_;
};

// One row of the statistics panel; `grown` rows show their growth in amber.
struct PlaybackStatsRow {
    QString label;
    QString value;
    bool grown = false;
    bool operator==(const PlaybackStatsRow&) const = default;
};

// What the panel shows whatever the engine reports.
struct PlaybackStatsFixed {
    std::optional<EngineKind> engine;
    VideoFit fit = VideoFit::original;
    QSizeF windowPixels; // the window in physical pixels
    double refreshRate = 0;
};

// Engine, fit, window and refresh rate.
QList<PlaybackStatsRow> playbackStatsFixedRows(const AppLocalizations& l10n, const PlaybackStatsFixed& fixed);
// One row per line, a counter that grew as "13 (+3)".
QList<PlaybackStatsRow> playbackStatsLineRows(const QList<DiagnosticLine>& lines,
                                              const PlaybackStatsCounters& counters);

// The colour of a grown counter.
QColor playbackStatsAmber();
