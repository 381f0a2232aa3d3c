/*
 * Checks how AppVersion reads, orders and prints version texts. One table fixes which texts
 * tryParse accepts and the numbers it gives, a second compares pairs in both directions, and the
 * last test shows that the printed form can be read back to an equal version.
 */
#include <gtest/gtest.h>

#include "core/update/app_version.h"

namespace {

struct Parsed {
    qint64 major, minor, patch;
    bool preRelease;
};

} // namespace

TEST(AppVersion, ParsesTheVersionShapeOnly)
{
    // Without a value in expected, the text must be refused.
    struct Case {
        const char16_t* text;
        std::optional<Parsed> expected;
    };
    // Outer white space is dropped, including U+00A0, U+3000 and U+FEFF but not U+0085, and one
    // lower-case v may lead. Leading zeros are fine, full-width digits are not. A number may reach
    // 9223372036854775807, the largest qint64; one more is refused rather than wrapped. A hyphen
    // after "+" belongs to the build part, so "1.2.3+b-1-rc" is no pre-release.
    const Case cases[] = {
        {u" \tv1.10.0 \n", Parsed{1, 10, 0, false}},
        {u"1.2.3+77", Parsed{1, 2, 3, false}},
        {u"1.2.3-rc.1", Parsed{1, 2, 3, true}},
        {u"1.2.3-beta-2+exp.sha.5", Parsed{1, 2, 3, true}},
        {u"01.02.003", Parsed{1, 2, 3, false}},
        {u"\u00A0\u30001.2.3\uFEFF", Parsed{1, 2, 3, false}},
        {u"9223372036854775807.0.1", Parsed{9223372036854775807LL, 0, 1, false}},
        {u"9223372036854775808.0.1", std::nullopt},
        {u"1.2", std::nullopt},
        {u"1.2.3.4", std::nullopt},
        {u"V1.2.3", std::nullopt},
        {u"vv1.2.3", std::nullopt},
        {u"1.2.3-", std::nullopt},
        {u"1.2.3+", std::nullopt},
        {u"1.2.3+b-1-rc", Parsed{1, 2, 3, false}},
        {u"1.2.3+build-x+y", std::nullopt},
        {u"1.2.3-rc_1", std::nullopt},
        {u"1.2.3 beta", std::nullopt},
        {u"\u0085"
         u"1.2.3",
         std::nullopt},
        {u"\uFF11.2.3", std::nullopt},
        {u"-1.2.3", std::nullopt},
        {u"", std::nullopt},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        const auto version = AppVersion::tryParse(text);
        // Stops the test on a mismatch, since the lines below read both values.
        ASSERT_EQ(version.has_value(), c.expected.has_value()) << text.toStdString();
        if (!version) continue;
        EXPECT_EQ(version->major, c.expected->major) << text.toStdString();
        EXPECT_EQ(version->minor, c.expected->minor) << text.toStdString();
        EXPECT_EQ(version->patch, c.expected->patch) << text.toStdString();
        EXPECT_EQ(version->preRelease, c.expected->preRelease) << text.toStdString();
    }
    EXPECT_FALSE(AppVersion::tryParse(std::optional<QString>()));
}

TEST(AppVersion, OrdersNumericallyWithPreReleasesBelowTheRelease)
{
    struct Case {
        const char* a;
        const char* b;
        int sign;
    };
    // Labels do not count: rc.1 equals beta, and +77 changes nothing. The two largest majors
    // differ by one and would be equal as doubles.
    const Case cases[] = {
        {"v1.10.0", "1.9.9", 1},         {"1.2.3-rc.1", "1.2.3", -1},
        {"1.2.3-rc.1", "1.2.3-beta", 0}, {"1.2.3+77", "1.2.3", 0},
        {"2.0.0-pre", "1.99.99", 1},     {"1.2.10", "1.2.9", 1},
        {"1.3.0", "1.2.99", 1},          {"9223372036854775807.0.0", "9223372036854775806.9.9", 1},
    };
    for (const Case& c : cases) {
        const AppVersion a = *AppVersion::tryParse(QString::fromLatin1(c.a));
        const AppVersion b = *AppVersion::tryParse(QString::fromLatin1(c.b));
        // Only the sign of compareTo matters, not its size.
        const auto sign = [](int v) { return (v > 0) - (v < 0); };
        EXPECT_EQ(sign(a.compareTo(b)), c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(sign(b.compareTo(a)), -c.sign) << c.a << " vs " << c.b;
        EXPECT_EQ(a > b, c.sign > 0) << c.a << " vs " << c.b;
        EXPECT_EQ(a == b, c.sign == 0) << c.a << " vs " << c.b;
        if (c.sign == 0) {
            // QHash needs equal keys to have equal hashes.
            EXPECT_EQ(qHash(a), qHash(b)) << c.a;
        }
    }
}

TEST(AppVersion, TextFormDropsLabels)
{
    EXPECT_EQ(AppVersion::tryParse(QStringLiteral("1.2.0-beta.3"))->toString(), QStringLiteral("1.2.0-pre"));
    EXPECT_EQ(AppVersion::tryParse(QStringLiteral(" v1.10.0+5 "))->toString(), QStringLiteral("1.10.0"));
    const AppVersion pre = *AppVersion::tryParse(QStringLiteral("3.0.1-rc"));
    // Any label prints as "-pre", so "3.0.1-rc" comes back as "3.0.1-pre", which is still equal.
    EXPECT_EQ(AppVersion::tryParse(pre.toString()), pre);
}
