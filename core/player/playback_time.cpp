/*
 * Splits a duration into hours, minutes and seconds and zero-pads the fields after the first.
 */
#include "playback_time.h"

QString formatPlaybackTime(std::chrono::microseconds duration)
{
    const long long seconds =
        std::max<long long>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
    // 3725 s splits into 1, 2 and 5 and gives "1:02:05"; 65 s gives "1:05".
    const long long hours = seconds / 3600;
    const long long minutes = (seconds % 3600) / 60;
    const QString rest = QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
    if (hours > 0)
        return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, QLatin1Char('0')).arg(rest);
    return QStringLiteral("%1:%2").arg(minutes).arg(rest);
}
