/*
 * Makes or takes a 16-byte pairing key, derives the relay id and the two working keys from it, and
 * writes the pairing key into the link the phone opens.
 */
#include "tv_lists_keys.h"

#include "core/tv_lists/hkdf_sha256.h"
#include "core/tv_lists/tv_lists_openssl_error.h"
#include "core/tv_lists/tv_lists_protocol.h"

#include <openssl/rand.h>

#include <stdexcept>
#include <string>

namespace {

constexpr int pairingKeySize = 16;

QByteArray derivedBlock(const QByteArray& key, const char* info)
{
    // One 32-byte block: HMAC(PRK, info || 0x01).
    return hkdfSha256(key, QByteArrayView(tv_lists_protocol::derivationLabel), QByteArrayView(info), 32);
}

} // namespace

TvListsKeys TvListsKeys::generate()
{
    QByteArray key(pairingKeySize, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(key.data()), pairingKeySize) != 1)
        throw TvListsOpenSslError("sin fuente de azar segura");
    return derive(key);
}

TvListsKeys TvListsKeys::derive(const QByteArray& key)
{
    if (key.size() != pairingKeySize) {
        throw std::invalid_argument("key: la llave tiene 16 bytes (recibidos " + std::to_string(key.size()) +
                                    ")");
    }
    // The derivation has no random part, so the phone gets the same three values from the pairing
    // key alone. The differing info texts keep them independent of each other.
    TvListsKeys keys;
    keys.key = key;
    // Half of the 32-byte block is kept: 16 bytes make 32 hexadecimal digits.
    keys.id = QString::fromLatin1(derivedBlock(key, "id").left(16).toHex());
    keys.encKey = derivedBlock(key, "enc");
    keys.macKey = derivedBlock(key, "mac");
    return keys;
}

QString TvListsKeys::fragment() const
{
    return QString::fromLatin1(key.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

QString TvListsKeys::qrUrl(const QString& pageUrl) const
{
    return pageUrl + QLatin1Char('#') + fragment();
}
