// Fuzz target for the parental PIN's stored records (libFuzzer): scripts/fuzz.sh parental. The
// first input byte picks what the rest is read as: even, a stored PIN; odd, the wrong-PIN
// throttle. A record read is written and read back to the same record, and a throttle never
// locks for longer than its longest lock-out. Checked besides: no crash or sanitizer report.
#include "core/parental/parental_pin.h"
#include "core/parental/pin_throttle.h"
#include "fuzz/fuzz_seeds.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1) return 0;
    const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QJsonParseError error{};
    // Wrapped, as the stores read them, so a bare value is read too.
    const QJsonDocument document = QJsonDocument::fromJson("[" + rest + "]", &error);
    if (error.error != QJsonParseError::NoError) return 0;
    const QJsonValue value = document.array().at(0);
    if (data[0] % 2 == 0) {
        try {
            const PinHash pin = PinHash::fromJson(value.toObject());
            if (PinHash::fromJson(pin.toJson()) != pin) std::abort();
            ParentalPin::verify(QStringLiteral("1234"), pin);
        } catch (const std::invalid_argument&) {
        }
        return 0;
    }
    const PinThrottle throttle = PinThrottle::fromJson(value);
    if (PinThrottle::fromJson(throttle.toJson()) != throttle) std::abort();
    static const QDateTime now(QDate(2026, 5, 1), QTime(12, 0), Qt::UTC);
    if (throttle.remainingAt(now) > PinThrottle::longestLockOut) std::abort();
    throttle.afterFailure(now);
    return 0;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // The tests' stored forms.
    fuzz_seeds::writeIfEmpty(
        *argc, *argv,
        {QByteArray("\0", 1) + R"({"salt":"00112233445566778899AABBCCDDEEFF",)"
                               R"("hash":"0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef"})",
         QByteArray("\1") + R"({"failures":5,"lockedUntil":"2030-01-01T00:00:00Z"})",
         QByteArray("\1") + R"({"failures":7,"lockedUntil":"mañana"})", QByteArray("\1[1,2]")});
    return 0;
}
