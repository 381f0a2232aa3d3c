/*
 * Checks the text formatBytes gives around the 1024 steps; the unit is picked before rounding, so
 * 1048575 bytes read "1024 KB" and not "1.0 MB".
 */
#include <gtest/gtest.h>

#include "core/util/format_bytes.h"

TEST(FormatBytesTest, UnitsAndDecimals)
{
    const struct {
        qint64 bytes;
        const char* text;
    } rows[] = {
        {0, "0 B"},          {1023, "1023 B"},       {1024, "1.0 KB"},          {1536, "1.5 KB"},
        {102400, "100 KB"},  {1048575, "1024 KB"},   {1048576, "1.0 MB"},
        {5LL * 1024 * 1024 * 1024 * 1024 * 1024, "5120 TB"}, {1181, "1.2 KB"},
    };
    for (const auto& row : rows) EXPECT_EQ(formatBytes(row.bytes), QLatin1String(row.text)) << row.bytes;
}
