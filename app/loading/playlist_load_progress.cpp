/*
 * Turns received bytes into a bar fraction and display text; the meter returns its highest value
 * so far, so a total announced late cannot pull the bar back.
 */
#include "playlist_load_progress.h"

#include <algorithm>
#include <cmath>

double LoadProgressMeter::update(qint64 bytes, LoadPhase phase, std::optional<qint64> total)
{
    double value;
    if (phase == LoadPhase::processing) {
        value = downloadShare;
    } else if (total && *total >= 1) {
        // A body longer than announced stops at the share: 150 of 100 bytes gives 0.92, not 1.38.
        value = std::clamp(double(bytes) / double(*total), 0.0, 1.0) * downloadShare;
    } else {
        value = (1 - std::exp(-double(bytes) / 41943040.0)) * downloadShare;
    }
    // NaN compares false, so it keeps the last value too.
    if (value > m_last) m_last = value;
    return m_last;
}

QString megabytesText(qint64 bytes)
{
    return QString::number(double(bytes) / 1048576.0, 'f', 1);
}

std::optional<qint64> availableMemoryMb()
{
    return std::nullopt;
}
