/*
 * Checks how diagnostic readings that arrive as optional text become display strings with a unit,
 * or no value when the text is missing or unusable.
 */
#include <gtest/gtest.h>

#include "core/player/diagnostic_line.h"

TEST(DiagnosticFormatTest, NumberFormats)
{
    using F = std::optional<QString> (*)(const std::optional<QString>&);
    // The captureless lambdas give both formatters one function pointer type, so a single table
    // can hold them.
    const auto speed = static_cast<F>([](const std::optional<QString>& t) { return formatDiagnosticSpeed(t); });
    const auto bitrate = static_cast<F>([](const std::optional<QString>& t) { return formatDiagnosticBitrate(t); });
    // Speed is multiplied by 8, so 1250000 gives 10.0 Mb/s, while bitrate is only scaled: 2500000
    // gives 2.5. Zero is a valid speed but no bitrate.
    const struct {
        const char* name;
        F format;
        std::optional<QString> in;
        std::optional<QString> out;
    } rows[] = {
        {"speed", speed, "1250000", "10.0 Mb/s"},  {"speed", speed, "0", "0.0 Mb/s"},
        {"speed", speed, "-1", std::nullopt},      {"speed", speed, "fast", std::nullopt},
        {"speed", speed, std::nullopt, std::nullopt},
        {"bitrate", bitrate, "0", std::nullopt},   {"bitrate", bitrate, " 2500000 ", "2.5 Mb/s"},
        {"bitrate", bitrate, "-5", std::nullopt},
    };
    for (const auto& row : rows) EXPECT_EQ(row.format(row.in), row.out) << row.name << " " << row.in.value_or("none").toStdString();

    EXPECT_EQ(formatDiagnosticNumber(QStringLiteral("25"), 3, QStringLiteral(" fps")), "25.000 fps");
    EXPECT_EQ(formatDiagnosticNumber(QStringLiteral("59.94"), 2, QStringLiteral(" Hz")), "59.94 Hz");
    EXPECT_EQ(formatDiagnosticNumber(QStringLiteral("12.34"), 1, QStringLiteral(" s")), "12.3 s");
    EXPECT_EQ(formatDiagnosticNumber(QStringLiteral("nan")), std::nullopt);
    EXPECT_EQ(formatDiagnosticNumber(QStringLiteral("inf")), std::nullopt);
    EXPECT_EQ(formatDiagnosticNumber(QString()), std::nullopt);
}
