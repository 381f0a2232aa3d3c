#pragma once

#include <QString>

#include <optional>

// One labelled statistics value; a counter only grows during a stream (dropped frames…).
struct DiagnosticLine {
    QString label;
    QString value;
    bool counter = false;

    bool operator==(const DiagnosticLine&) const = default;
};

// A rate in bytes per second as megabits per second ("10.0 Mb/s"); none when negative or not
// a number.
std::optional<QString> formatDiagnosticSpeed(const std::optional<QString>& text);
// A rate in bits per second as megabits per second; none at zero or below.
std::optional<QString> formatDiagnosticBitrate(const std::optional<QString>& text);
// The number with exactly that many decimals and the suffix; none when not a finite number.
std::optional<QString> formatDiagnosticNumber(const std::optional<QString>& text, int decimals = 1,
                                              const QString& suffix = {});
