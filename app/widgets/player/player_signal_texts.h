#pragma once

#include <QColor>
#include <QStringList>

#include <chrono>
#include <optional>

class AppLocalizations;

// The signal indicator's colour and tooltip.
struct PlayerSignalValues {
    int bars = 5;
    int interruptions = 0;
    std::optional<std::chrono::milliseconds> bufferAhead;
    int bufferLevel = 0;
    std::chrono::milliseconds planWait{0};
};

// Red at one bar or less, orange at two, yellow at three, green from four.
QColor playerSignalColor(int bars);
// The summary, then the buffer line when it is known and the tuning line when tuning is on.
QStringList playerSignalLines(const AppLocalizations& l10n, const PlayerSignalValues& values);
