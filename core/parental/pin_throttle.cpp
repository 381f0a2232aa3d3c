/*
 * Slows down repeated failures with lock-outs that double in length up to a limit. The state is a
 * plain value: afterFailure and cappedAt return a new one and leave the old untouched, so the
 * caller must keep the result. Times are compared in UTC.
 */
#include "core/parental/pin_throttle.h"

#include <QJsonObject>

#include <algorithm>
#include <cmath>

PinThrottle PinThrottle::afterFailure(const QDateTime& now) const
{
    const int n = failures + 1;
    if (n < 5) return PinThrottle{n, std::nullopt};
    // The fifth failure locks for 30 seconds, the sixth for 60, the seventh for 120, unless
    // longestLockOut is shorter. Capping the exponent keeps the shift in range however large the
    // count.
    const int exponent = std::min(n - 5, 10);
    const qint64 seconds = std::min<qint64>(30LL << exponent, longestLockOut.count());
    return PinThrottle{n, now.toUTC().addSecs(seconds)};
}

bool PinThrottle::isLockedAt(const QDateTime& now) const
{
    return lockedUntil && now.toUTC() < *lockedUntil;
}

PinThrottle PinThrottle::cappedAt(const QDateTime& now) const
{
    PinThrottle capped = *this;
    // A clock set back would leave the lock's end too far ahead; it is pulled in to this limit,
    // and the failure count stays.
    const QDateTime latest = now.toUTC().addSecs(longestLockOut.count());
    if (capped.lockedUntil && *capped.lockedUntil > latest) capped.lockedUntil = latest;
    return capped;
}

std::chrono::milliseconds PinThrottle::remainingAt(const QDateTime& now) const
{
    if (!lockedUntil) return std::chrono::milliseconds(0);
    const qint64 left = now.toUTC().msecsTo(*lockedUntil);
    return std::chrono::milliseconds(
        std::clamp<qint64>(left, 0, std::chrono::milliseconds(longestLockOut).count()));
}

QJsonValue PinThrottle::toJson() const
{
    QJsonObject object{{QStringLiteral("failures"), failures}};
    if (lockedUntil)
        object.insert(QStringLiteral("lockedUntil"), lockedUntil->toUTC().toString(Qt::ISODateWithMs));
    return object;
}

PinThrottle PinThrottle::fromJson(const QJsonValue& value)
{
    if (!value.isObject()) return {};
    const QJsonObject object = value.toObject();
    PinThrottle throttle;
    const QJsonValue failures = object.value(QStringLiteral("failures"));
    if (failures.isDouble()) {
        // The upper limit also leaves room for the failures + 1 in afterFailure; the floor test
        // turns down 2.5.
        const double count = failures.toDouble();
        // Range first: converting a number beyond any integer (9e38) is undefined.
        if (count >= 1 && count <= 1e9 && count == std::floor(count)) throttle.failures = int(count);
    }
    const QJsonValue until = object.value(QStringLiteral("lockedUntil"));
    if (until.isString()) {
        const QDateTime parsed = QDateTime::fromString(until.toString(), Qt::ISODateWithMs);
        if (parsed.isValid()) throttle.lockedUntil = parsed.toUTC();
    }
    return throttle;
}
