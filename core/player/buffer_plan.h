#pragma once

#include <QString>

#include <chrono>
#include <optional>

// Cache settings an engine applies before and while a stream plays.
struct BufferPlan {
    std::chrono::milliseconds wait{1000};              // refill pause once the cache ran dry
    bool fillAtStart = false;                           // wait for the cache before starting
    std::optional<std::chrono::seconds> readAhead;      // none: the engine's default
    std::optional<qint64> maxBytes;                     // demuxer byte limit; none: the default

    // "BufferPlan(espera 3.5 s, llenar al empezar, adelanto 60 s, 64 MiB)"
    QString toString() const;

    bool operator==(const BufferPlan&) const = default;
};
size_t qHash(const BufferPlan& plan, size_t seed = 0);

// Seconds of a duration as the shortest decimal text with at least one fraction digit:
// 1000 ms is "1.0", 3500 ms "3.5", 120 s "120.0".
QString secondsText(std::chrono::milliseconds duration);
