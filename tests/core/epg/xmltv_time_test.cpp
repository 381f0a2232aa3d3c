/*
 * Runs a table of stamps through both overloads of parseXmltvTime, the narrow and the wide one,
 * which must agree on every row, and compares the narrow result with the expected UTC instant.
 */
#include "core/epg/xmltv_time.h"

#include <QDateTime>
#include <gtest/gtest.h>

TEST(XmltvTime, ParsesStampsAndOffsets)
{
    struct Case {
        const char* text;
        const char* utc; // ISO text, or null for nothing
    };
    // An offset is subtracted: 23:30 at -0130 is 01:00 UTC on the next day. Hours and days that
    // are too large roll over, but month 13 and day 0 give nothing. The near misses use neighbours
    // in ASCII: "/" precedes "0", ":" follows "9" and "*" precedes "+".
    const Case cases[] = {
        {"20240301120000 +0100", "2024-03-01T11:00:00Z"},
        {"20240301120000 -0530", "2024-03-01T17:30:00Z"},
        {"20240301120000", "2024-03-01T12:00:00Z"},
        {"202403011200", "2024-03-01T12:00:00Z"},
        {"20240301", "2024-03-01T00:00:00Z"},
        {"20240301120000+0530", "2024-03-01T06:30:00Z"},
        {"20240301120000 \t +01", "2024-03-01T11:00:00Z"},
        {"  20240301120000 +0000  ", "2024-03-01T12:00:00Z"},
        {"20240301120000 0100", "2024-03-01T12:00:00Z"}, // an offset without a sign is not applied
        {"20240301250000", "2024-03-02T01:00:00Z"},      // hour 25 rolls over
        {"20240231120000", "2024-03-02T12:00:00Z"},      // 31 February too
        {"20241301120000", nullptr},
        {"2024-03-01 12:00:00", nullptr},
        {"20240300120000", nullptr},
        {"2024030112000", nullptr},
        {"20240301120000 +01000", nullptr},
        {"", nullptr},
        {"19690101000000", "1969-01-01T00:00:00Z"},
        // The usual form of twenty characters, and near misses of it.
        {"19691231233000 -0130", "1970-01-01T01:00:00Z"},
        {"20240229235959 +2359", "2024-02-29T00:00:59Z"},
        {"20241301120000 +0100", nullptr},
        {"20240300120000 +0100", nullptr},
        {"2024030112000a +0100", nullptr},
        {"2024030112000/ +0100", nullptr},
        {"20240301120000 +01:0", nullptr},
        {"20240301120000 *0100", nullptr},
        {"20240301120000\t+0100", "2024-03-01T11:00:00Z"},
    };
    for (const Case& c : cases) {
        const auto time = parseXmltvTime(std::string_view(c.text));
        // The temporary string lives until the end of this statement, so the view must not be
        // stored and parsed later.
        const auto wide = parseXmltvTime(QStringView(QString::fromUtf8(c.text)));
        EXPECT_EQ(time, wide) << c.text;
        // Has to come before the comparison below, which dereferences the time.
        if (!c.utc) {
            EXPECT_FALSE(time) << c.text;
            continue;
        }
        ASSERT_TRUE(time) << c.text;
        EXPECT_EQ(time->toDateTime(), QDateTime::fromString(QString::fromLatin1(c.utc), Qt::ISODate))
            << c.text;
    }
}
