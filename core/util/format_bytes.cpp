/*
 * Divides by 1024 until the value fits its unit, then rounds and formats it.
 */
#include "format_bytes.h"

#include <cmath>

QString formatBytes(qint64 bytes)
{
    static const char* const units[] = {"B", "KB", "MB", "GB", "TB"};
    double value = double(bytes);
    int unit = 0;
    while (value >= 1024 && unit < 4) {
        value /= 1024;
        ++unit;
    }
    const int decimals = unit > 0 && value < 100 ? 1 : 0;
    // Halves away from zero, which printf's round-half-even would not give.
    const double scale = decimals ? 10.0 : 1.0;
    // For 1280 bytes the value is 1.25, so 12.5 rounds to 13 and the text is "1.3 KB".
    const double rounded = std::round(value * scale) / scale;
    return QString::number(rounded, 'f', decimals) + u' ' + QLatin1String(units[unit]);
}
