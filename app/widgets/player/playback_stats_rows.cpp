/*
 * Turns the diagnostic lines of one refresh into rows for the statistics panel and tracks how far
 * each counter has moved since the refresh before. `record` stores the differences by label and
 * `playbackStatsLineRows` only reads them, so `record` has to see a set of lines first for their
 * growth to appear.
 */
#include "app/widgets/player/playback_stats_rows.h"

#include <cmath>

#include "app/l10n/app_localizations.h"
#include "app/l10n/playback_labels.h"

void PlaybackStatsCounters::record(const QList<DiagnosticLine>& lines)
{
    for (const DiagnosticLine& line : lines) {
        if (!line.counter) continue;
        bool ok = false;
        const qint64 value = line.value.trimmed().toLongLong(&ok);
        if (!ok) continue;
        // The difference is taken before the stored value is overwritten. A label seen for the
        // first time gets 0, so its starting total is not shown as growth: 10, 13, 13 records 0,
        // 3, 0.
        deltas_.insert(line.label, previous_.contains(line.label) ? value - previous_.value(line.label) : 0);
        previous_.insert(line.label, value);
    }
}

QList<PlaybackStatsRow> playbackStatsFixedRows(const AppLocalizations& l10n, const PlaybackStatsFixed& fixed)
{
    // Comparing an empty optional with a kind is false, so an unset engine keeps this label.
    QString engine = l10n.engineNone();
    if (fixed.engine == EngineKind::mpv) engine = QStringLiteral("mpv (libmpv)");
    if (fixed.engine == EngineKind::native) engine = l10n.engineNative();
    const QString window = QString::number(std::lround(fixed.windowPixels.width())) + QStringLiteral("×") +
                           QString::number(std::lround(fixed.windowPixels.height())) + QStringLiteral(" px");
    return {
        {l10n.statsEngine(), engine},
        {l10n.statsAspectRatio(), VideoFitLabels::label(fixed.fit, l10n)},
        {l10n.statsWindow(), window},
        {l10n.statsRefreshRate(), QString::number(fixed.refreshRate, 'f', 1) + QStringLiteral(" Hz")},
    };
}

QList<PlaybackStatsRow> playbackStatsLineRows(const QList<DiagnosticLine>& lines,
                                              const PlaybackStatsCounters& counters)
{
    QList<PlaybackStatsRow> rows;
    rows.reserve(lines.size());
    for (const DiagnosticLine& line : lines) {
        // Zero or negative growth, as after a counter fell from 13 to 2 (-11), shows the plain
        // value.
        const qint64 growth = line.counter ? counters.growth(line.label) : 0;
        if (growth > 0)
            rows.append({line.label,
                         line.value + QStringLiteral(" (+") + QString::number(growth) + QLatin1Char(')'),
                         true});
        else
            rows.append({line.label, line.value, false});
    }
    return rows;
}

QColor playbackStatsAmber()
{
    return QColor(246, 200, 95, 255);
}
