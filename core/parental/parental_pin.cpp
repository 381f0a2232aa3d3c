/*
 * Turns a PIN into a salted, iterated HMAC-SHA256 and checks a typed PIN against a stored hash.
 * Both create and verify go through derive, so the same PIN and salt give the same hash. OpenSSL
 * failures surface as std::runtime_error, even from verify, while bad input to create or fromJson
 * gives std::invalid_argument.
 */
#include "core/parental/parental_pin.h"

#include <QJsonValue>
#include <QRegularExpression>

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <memory>
#include <stdexcept>

#include "core/sources/random_hex.h"

namespace {

// The count is not stored in PinHash, so changing it makes verify reject the hashes already saved.
constexpr int pinDerivationRounds = 5000;

struct PinMacFree {
    void operator()(EVP_MAC_CTX* ctx) const { EVP_MAC_CTX_free(ctx); }
};

EVP_MAC* pinHmacAlgorithm()
{
    // Fetched on the first call and kept for the life of the process, so later derivations skip
    // the lookup.
    static EVP_MAC* const mac = EVP_MAC_fetch(nullptr, OSSL_MAC_NAME_HMAC, nullptr);
    if (!mac) throw std::runtime_error("HMAC no disponible");
    return mac;
}

// Not const, because OSSL_PARAM_construct_utf8_string takes a plain char pointer.
char pinDigestName[] = "SHA256";

} // namespace

QJsonObject PinHash::toJson() const
{
    return QJsonObject{{QStringLiteral("salt"), salt}, {QStringLiteral("hash"), hash}};
}

PinHash PinHash::fromJson(const QJsonObject& object)
{
    const QJsonValue salt = object.value(QStringLiteral("salt"));
    const QJsonValue hash = object.value(QStringLiteral("hash"));
    // Only the types are checked here; a hash of the wrong length is turned down later by verify.
    if (!salt.isString() || !hash.isString()) throw std::invalid_argument("PIN guardado ilegible");
    return PinHash{salt.toString(), hash.toString()};
}

bool ParentalPin::isValidFormat(const QString& text)
{
    static const QRegularExpression format(QStringLiteral("^[0-9]{4,8}$"));
    return format.match(text).hasMatch();
}

PinHash ParentalPin::create(const QString& pin)
{
    if (!isValidFormat(pin)) throw std::invalid_argument("pin: El PIN debe tener de 4 a 8 dígitos");
    const QString salt = randomHex(16);
    return PinHash{salt, derive(pin, salt)};
}

bool ParentalPin::verify(const QString& pin, const PinHash& stored)
{
    if (!isValidFormat(pin)) return false;
    const QString derived = derive(pin, stored.salt);
    // derive gives 64 characters, so this also keeps the loop below from reading past a shorter
    // stored hash.
    if (derived.size() != stored.hash.size()) return false;
    // Every position, whatever the first difference.
    ushort difference = 0;
    for (qsizetype i = 0; i < derived.size(); ++i)
        difference |= derived.at(i).unicode() ^ stored.hash.at(i).unicode();
    return difference == 0;
}

QString ParentalPin::derive(const QString& pin, const QString& salt)
{
    // The salt's hexadecimal text is itself the key, not the bytes it spells, so a change of
    // letter case would change the hash.
    const QByteArray key = salt.toUtf8();
    std::unique_ptr<EVP_MAC_CTX, PinMacFree> ctx(EVP_MAC_CTX_new(pinHmacAlgorithm()));
    if (!ctx) throw std::runtime_error("HMAC sin contexto");
    const OSSL_PARAM params[] = {OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, pinDigestName, 0),
                                 OSSL_PARAM_construct_end()};
    unsigned char digest[32];
    size_t length = 0;
    auto round = [&](const unsigned char* message, size_t size, bool keyed) {
        // The key is set once; later rounds reuse it.
        const auto* keyBytes = keyed ? reinterpret_cast<const unsigned char*>(key.constData()) : nullptr;
        if (EVP_MAC_init(ctx.get(), keyBytes, keyed ? size_t(key.size()) : 0, keyed ? params : nullptr) !=
                1 ||
            EVP_MAC_update(ctx.get(), message, size) != 1 ||
            EVP_MAC_final(ctx.get(), digest, &length, sizeof digest) != 1 || length != sizeof digest)
            throw std::runtime_error("HMAC fallida");
    };
    const QByteArray pinBytes = pin.toUtf8();
    round(reinterpret_cast<const unsigned char*>(pinBytes.constData()), size_t(pinBytes.size()), true);
    for (int i = 0; i < pinDerivationRounds; ++i) {
        // round overwrites digest, so the message is a copy of it. With the keyed round before the
        // loop this makes 5001 HMACs.
        unsigned char previous[32];
        std::copy(std::begin(digest), std::end(digest), std::begin(previous));
        round(previous, sizeof previous, false);
    }
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(digest), sizeof digest).toHex());
}
