// The parental PIN's format, storage and verification, and the wrong-attempt throttle.
#include <QJsonArray>
#include <QJsonObject>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/parental/parental_pin.h"
#include "core/parental/pin_throttle.h"

TEST(ParentalPin, Format)
{
    // The lengths sit on both sides of the limits: 4 and 8 digits pass, 3 and 9 fail. Nothing is
    // trimmed, so a leading space fails. The last case holds decimal digits outside ASCII, which
    // QChar::isDigit would accept.
    const struct {
        const char* text;
        bool valid;
    } cases[] = {{"0000", true},   {"12345678", true}, {"123", false}, {"123456789", false},
                 {" 1234", false}, {"12a4", false},    {"", false},    {"١٢٣٤", false}};
    for (const auto& c : cases)
        EXPECT_EQ(ParentalPin::isValidFormat(QString::fromUtf8(c.text)), c.valid) << c.text;
}

// A fixed answer catches a change of key, round count or hex case, after which hashes stored
// earlier would no longer match. A round trip through create and verify could miss it, since both
// sides would change together.
TEST(ParentalPin, DerivationMatchesAKnownAnswer)
{
    // Computed outside the program with Python's hmac: the salt's text as key, 5001 rounds.
    EXPECT_EQ(ParentalPin::derive("1234", "0123456789ABCDEF0123456789ABCDEF"),
              "ca6d798d493ddaf62f84d32407973e51fe2200f167f678f7371a0bddf6375ab6");
}

TEST(ParentalPin, EachCreateDrawsItsOwnSaltAndVerifiesItsPin)
{
    // The same PIN goes in twice, so only the salt can make the two hashes differ.
    const PinHash first = ParentalPin::create("4321");
    const PinHash second = ParentalPin::create("4321");
    EXPECT_NE(first.salt, second.salt);
    EXPECT_NE(first.hash, second.hash);
    for (const PinHash& stored : {first, second}) {
        // Salt digits are uppercase and hash digits lowercase. The case of the salt matters
        // because its text, not the bytes it spells, is the key.
        EXPECT_TRUE(QRegularExpression("^[0-9A-F]{32}$").match(stored.salt).hasMatch())
            << stored.salt.toStdString();
        EXPECT_TRUE(QRegularExpression("^[0-9a-f]{64}$").match(stored.hash).hasMatch())
            << stored.hash.toStdString();
        EXPECT_TRUE(ParentalPin::verify("4321", stored));
        EXPECT_FALSE(ParentalPin::verify("4322", stored));
        // Too short to be a PIN at all, yet verify answers false where create throws.
        EXPECT_FALSE(ParentalPin::verify("432", stored));
        EXPECT_EQ(PinHash::fromJson(stored.toJson()), stored);
    }
    // A truncated or hand-edited hash.
    PinHash truncated = first;
    // Leaves 63 correct digits, so a matching prefix must not count as a match.
    truncated.hash.chop(1);
    EXPECT_FALSE(ParentalPin::verify("4321", truncated));
    EXPECT_THROW(ParentalPin::create("12"), std::invalid_argument);
    EXPECT_THROW(PinHash::fromJson(QJsonObject{{"salt", "AB"}}), std::invalid_argument);
    EXPECT_THROW(PinHash::fromJson(QJsonObject{{"salt", "AB"}, {"hash", 3}}), std::invalid_argument);
}

TEST(PinThrottle, LockOutsGrowFromTheFifthWrongPinToFifteenMinutes)
{
    const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    // Indexed by failure count minus one. From the fifth failure the wait is 30 s doubled each
    // time: the ninth gives 480 s, and the tenth would give 960 s but is capped at 900 s.
    const qint64 expected[] = {0, 0, 0, 0, 30, 60, 120, 240, 480, 900, 900, 900};
    PinThrottle throttle;
    for (int n = 1; n <= 12; ++n) {
        SCOPED_TRACE(n);
        // afterFailure returns the new state, so the result must be kept. Every failure here
        // happens at the same instant, so each wait is counted from now and replaces the previous
        // one instead of adding to it.
        throttle = throttle.afterFailure(now);
        EXPECT_EQ(throttle.failures, n);
        const qint64 seconds = expected[n - 1];
        if (seconds == 0) {
            EXPECT_FALSE(throttle.lockedUntil);
            EXPECT_FALSE(throttle.isLockedAt(now));
        } else {
            ASSERT_TRUE(throttle.lockedUntil);
            EXPECT_EQ(now.secsTo(*throttle.lockedUntil), seconds);
            // The end is exclusive: a 30 s lock-out still holds at 29 s and is over at 30 s.
            EXPECT_TRUE(throttle.isLockedAt(now.addSecs(seconds - 1)));
            EXPECT_FALSE(throttle.isLockedAt(now.addSecs(seconds)));
            // Remaining time keeps milliseconds: half a second into 30 s leaves 29500 ms.
            EXPECT_EQ(throttle.remainingAt(now.addMSecs(500)).count(), seconds * 1000 - 500);
        }
        EXPECT_EQ(PinThrottle::fromJson(throttle.toJson()), throttle);
    }
    // Time ends a lock-out, never the count.
    EXPECT_EQ(throttle.remainingAt(now.addDays(1)).count(), 0);
    EXPECT_EQ(throttle.failures, 12);
}

TEST(PinThrottle, ReadsStoredValuesLeniently)
{
    const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    // Counts that are no whole number of failures, or beyond any integer, read as none.
    for (const double count : {-3.0, 2.5, 9e38, -1e300, 1e19, 1e9 + 1})
        EXPECT_EQ(PinThrottle::fromJson(QJsonObject{{"failures", count}}), PinThrottle{}) << count;
    EXPECT_EQ(PinThrottle::fromJson(QJsonObject{{"failures", 1e9}}).failures, 1'000'000'000);
    // An unreadable time drops only the lock-out; the count of 7 survives.
    EXPECT_EQ(PinThrottle::fromJson(QJsonObject{{"failures", 7}, {"lockedUntil", "mañana"}}),
              (PinThrottle{7, std::nullopt}));
    EXPECT_EQ(PinThrottle::fromJson(QJsonArray{1, 2}), PinThrottle{});
    // Without a lock-out only the count is written.
    EXPECT_EQ((PinThrottle{3, std::nullopt}.toJson().toObject().keys()), QStringList{"failures"});
    const QJsonValue written = PinThrottle{5, now.addSecs(30)}.toJson();
    EXPECT_TRUE(written.toObject().value("lockedUntil").toString().endsWith('Z'));
    // A lock-out set far ahead (a clock set back, an edited store) never waits beyond 900 s.
    const PinThrottle edited =
        PinThrottle::fromJson(QJsonObject{{"failures", 5}, {"lockedUntil", "2030-01-01T00:00:00Z"}});
    EXPECT_TRUE(edited.isLockedAt(now));
    // fromJson is given no current time, so the cap can only be applied when remainingAt is asked
    // with one.
    EXPECT_EQ(edited.remainingAt(now).count(), 900'000);
}
