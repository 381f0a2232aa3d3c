/*
 * Checks an Ed25519 signature over a message: the key is looked up by its id, the signature text
 * is decoded, and OpenSSL verifies the raw bytes. Every failure on the way, OpenSSL's own
 * included, gives the same false.
 */
#include "core/update/release_signature.h"

#include <openssl/evp.h>

#include <memory>

namespace {

struct SignaturePkeyDeleter {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct SignatureMdCtxDeleter {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};

bool verifyEd25519(const QByteArray& publicKey, const QByteArray& signature, const QByteArray& message)
{
    // Must come before the key is built, because OpenSSL is told to read 32 bytes whatever the
    // array holds.
    if (publicKey.size() != 32 || signature.size() != 64) return false;
    std::unique_ptr<EVP_PKEY, SignaturePkeyDeleter> key(EVP_PKEY_new_raw_public_key(
        EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(publicKey.constData()), 32));
    std::unique_ptr<EVP_MD_CTX, SignatureMdCtxDeleter> ctx(EVP_MD_CTX_new());
    if (!key || !ctx) return false;
    // No digest is named because Ed25519 does its own hashing; it also needs the whole message in
    // one call.
    if (EVP_DigestVerifyInit(ctx.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
    return EVP_DigestVerify(ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            size_t(signature.size()),
                            reinterpret_cast<const unsigned char*>(message.constData()),
                            size_t(message.size())) == 1;
}

} // namespace

bool verifyReleaseSignature(const UpdatePublicKeys& keys, const QString& kid, const QString& signature,
                            const QByteArray& message)
{
    const auto key = keys.constFind(kid);
    if (key == keys.cend()) return false;
    QByteArray encoded = signature.toLatin1(); // other characters become "?", which fails to decode
    // Restores omitted padding: a 64-byte signature is 86 characters, filled up to 88 with "==".
    while (encoded.size() % 4 != 0)
        encoded += '=';
    const auto decoded = QByteArray::fromBase64Encoding(encoded, QByteArray::Base64UrlEncoding |
                                                                     QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded) return false;
    return verifyEd25519(*key, decoded.decoded, message);
}
