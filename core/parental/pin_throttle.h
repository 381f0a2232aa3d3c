#pragma once

#include <QDateTime>
#include <QJsonValue>

#include <chrono>
#include <optional>

// Wrong PINs since the last accepted one and the lock-out they brought. The count is never
// forgotten by time: a lock-out ends, the count stays until a right PIN resets it.
struct PinThrottle {
    int failures = 0;
    std::optional<QDateTime> lockedUntil; // UTC

    static constexpr std::chrono::seconds longestLockOut{900};

    // The first four wrong PINs are free; then 30 s doubling per PIN, at most 900 s.
    PinThrottle afterFailure(const QDateTime& now) const;
    bool isLockedAt(const QDateTime& now) const;
    // The same throttle with its lock-out ending at most the longest lock-out after `now`: a
    // clock set back or an edited store must not lock for days. Applied wherever an end is read.
    PinThrottle cappedAt(const QDateTime& now) const;
    // Never above the longest lock-out: a clock set back or an edited store must not lock for days.
    std::chrono::milliseconds remainingAt(const QDateTime& now) const;

    QJsonValue toJson() const;
    // Lenient: anything unreadable gives the zero throttle or drops the lock-out.
    static PinThrottle fromJson(const QJsonValue& value);
    bool operator==(const PinThrottle&) const = default;
};
