#pragma once

#include <QDateTime>
#include <QtGlobal>

#include <chrono>
#include <compare>
#include <optional>

// An instant of the guide: whole microseconds since 1970-01-01 UTC. Guides hold millions of
// them, so they are one 64-bit number rather than a QDateTime.
class EpgTime {
public:
    // Stored forms write milliseconds; these bound them (about 273,790 years either side of 1970).
    static constexpr qint64 maxMillis = 8'640'000'000'000'000;
    static constexpr qint64 minMillis = -maxMillis;

    constexpr EpgTime() = default;

    static constexpr EpgTime fromMicros(qint64 micros) { return EpgTime(micros); }
    // Nothing when the value lies outside the representable range.
    static constexpr std::optional<EpgTime> fromMillis(qint64 millis)
    {
        if (millis < minMillis || millis > maxMillis) return std::nullopt;
        return EpgTime(millis * 1000);
    }
    static EpgTime fromDateTime(const QDateTime& time) { return EpgTime(time.toMSecsSinceEpoch() * 1000); }
    static EpgTime now() { return fromDateTime(QDateTime::currentDateTimeUtc()); }

    constexpr qint64 micros() const { return m_micros; }
    // Milliseconds rounded toward minus infinity.
    constexpr qint64 millis() const
    {
        return m_micros >= 0 ? m_micros / 1000 : -((-(m_micros + 1)) / 1000) - 1;
    }
    // In UTC, to the millisecond (rounded down).
    QDateTime toDateTime() const { return QDateTime::fromMSecsSinceEpoch(millis(), Qt::UTC); }

    constexpr EpgTime operator+(std::chrono::microseconds span) const
    {
        return EpgTime(m_micros + span.count());
    }
    constexpr EpgTime operator-(std::chrono::microseconds span) const
    {
        return EpgTime(m_micros - span.count());
    }
    constexpr std::chrono::microseconds operator-(EpgTime other) const
    {
        return std::chrono::microseconds(m_micros - other.m_micros);
    }

    constexpr auto operator<=>(const EpgTime&) const = default;

private:
    constexpr explicit EpgTime(qint64 micros) : m_micros(micros) {}
    qint64 m_micros = 0;
};
