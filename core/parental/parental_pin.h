#pragma once

#include <QJsonObject>
#include <QString>

// A stored PIN: a random salt and the iterated HMAC-SHA256 of the PIN under it, never the PIN.
struct PinHash {
    QString salt; // 32 upper-case hexadecimal characters
    QString hash; // 64 lower-case hexadecimal characters

    QJsonObject toJson() const;
    // Throws std::invalid_argument when "salt" or "hash" is missing or not a text.
    static PinHash fromJson(const QJsonObject& object);
    bool operator==(const PinHash&) const = default;
};

// The parental PIN's rules: 4 to 8 ASCII digits, stored as a PinHash, checked in constant time.
namespace ParentalPin {

bool isValidFormat(const QString& text);
// A fresh salt every call. Throws std::invalid_argument for a text that is no PIN.
PinHash create(const QString& pin);
bool verify(const QString& pin, const PinHash& stored);
// HMAC-SHA256 keyed with the salt's text, over the PIN, then 5000 times over the last digest.
QString derive(const QString& pin, const QString& salt);

} // namespace ParentalPin
