/*
 * Parses statistics that arrive as text and formats them for display. Text that is missing,
 * unparsable or not finite yields none rather than a placeholder.
 */
#include "diagnostic_line.h"

#include <cmath>

namespace {

std::optional<double> numberOf(const std::optional<QString>& text)
{
    if (!text) return std::nullopt;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

QString fixed(double value, int decimals)
{
    return QString::number(value, 'f', decimals);
}

} // namespace

std::optional<QString> formatDiagnosticSpeed(const std::optional<QString>& text)
{
    const std::optional<double> value = numberOf(text);
    if (!value || !std::isfinite(*value) || *value < 0) return std::nullopt;
    return fixed(*value * 8 / 1000000, 1) + QStringLiteral(" Mb/s");
}

std::optional<QString> formatDiagnosticBitrate(const std::optional<QString>& text)
{
    const std::optional<double> value = numberOf(text);
    if (!value || !std::isfinite(*value) || *value <= 0) return std::nullopt;
    // The input is in bits already, so there is no factor of 8: 4500000 gives "4.5 Mb/s".
    return fixed(*value / 1000000, 1) + QStringLiteral(" Mb/s");
}

std::optional<QString> formatDiagnosticNumber(const std::optional<QString>& text, int decimals,
                                              const QString& suffix)
{
    const std::optional<double> value = numberOf(text);
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return fixed(*value, decimals) + suffix;
}
