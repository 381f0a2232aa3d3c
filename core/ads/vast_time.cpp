#include "core/ads/vast_time.h"

#include <QRegularExpression>

#include <cmath>

namespace {

// More hours than this would overflow the millisecond count; no ad lasts that long.
constexpr qint64 vastMaxClockHours = 1000000;

} // namespace

std::optional<std::chrono::milliseconds> parseVastClock(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d+):(\\d{2}):(\\d{2})(?:\\.(\\d+))?$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) return std::nullopt;
    bool ok = false;
    const qint64 hours = match.capturedView(1).toLongLong(&ok);
    if (!ok || hours > vastMaxClockHours) return std::nullopt;
    const qint64 minutes = match.capturedView(2).toLongLong();
    const qint64 seconds = match.capturedView(3).toLongLong();
    qint64 millis = 0;
    if (match.hasCaptured(4)) {
        QString fraction = match.captured(4).left(3);
        while (fraction.size() < 3)
            fraction.append(QLatin1Char('0'));
        millis = fraction.toLongLong();
    }
    return std::chrono::milliseconds(((hours * 60 + minutes) * 60 + seconds) * 1000 + millis);
}

std::optional<std::chrono::milliseconds> parseVastSkipOffset(const QString& text,
                                                             std::chrono::milliseconds duration)
{
    if (text.isEmpty()) return std::nullopt;
    if (text.endsWith(QLatin1Char('%'))) {
        bool ok = false;
        const double percent = QStringView(text).chopped(1).toDouble(&ok);
        if (!ok || !std::isfinite(percent) || duration.count() == 0) return std::nullopt;
        return std::chrono::milliseconds(std::llround(double(duration.count()) * percent / 100.0));
    }
    return parseVastClock(text);
}
