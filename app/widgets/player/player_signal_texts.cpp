/*
 * Picks the palette colour for a number of signal bars and builds the tooltip, whose summary line
 * is always present.
 */
#include "player_signal_texts.h"

#include "app/l10n/app_localizations.h"
#include "app/theme/app_palette.h"

QColor playerSignalColor(int bars)
{
    if (bars <= 1) return QColor::fromRgba(AppPalette::error);
    if (bars == 2) return QColor::fromRgba(AppPalette::caution);
    if (bars == 3) return QColor::fromRgba(AppPalette::warning);
    return QColor::fromRgba(AppPalette::success);
}

QStringList playerSignalLines(const AppLocalizations& l10n, const PlayerSignalValues& values)
{
    const QString level = QString::number(values.bars);
    QStringList lines{l10n.playerSignalSummary(l10n.playerSignalLabel(level),
                                               l10n.playerSignalDetail(level, values.interruptions))};
    // Whether the value is known decides, not its size: 0 ms still gets a line, and 1500 ms is
    // passed on as 1.5 seconds.
    if (values.bufferAhead)
        lines.append(l10n.playerSignalBuffer(double(values.bufferAhead->count()) / 1000.0));
    if (values.bufferLevel != 0)
        lines.append(l10n.playerSignalTuning(double(values.planWait.count()) / 1000.0));
    return lines;
}
