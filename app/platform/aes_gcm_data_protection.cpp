/*
 * Seals and opens byte arrays with AES-256-GCM under one key, which is fetched on first use and
 * then cached in memory. Both directions get the key first, then drive an OpenSSL context through
 * the same steps: cipher, nonce length, key and nonce, associated data, text, tag. Sealing may
 * make and store a missing key, while opening never does. A mutex guards the cached key, so calls
 * may come from several threads.
 */
#include "aes_gcm_data_protection.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "app/platform/key_unavailable_error.h"
#include "core/util/io_error.h"

namespace {
constexpr int nonceSize = 12;
constexpr int tagSize = 16;

struct CipherContext {
    CipherContext() : ctx(EVP_CIPHER_CTX_new())
    {
        if (!ctx) throw IoError(QStringLiteral("Sin memoria para el cifrado"));
    }
    ~CipherContext() { EVP_CIPHER_CTX_free(ctx); }
    CipherContext(const CipherContext&) = delete;
    CipherContext& operator=(const CipherContext&) = delete;
    EVP_CIPHER_CTX* ctx;
};

const unsigned char* bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// Goes through data(), which detaches, so writing here never changes another QByteArray that
// shares the bytes.
unsigned char* bytes(QByteArray& data)
{
    return reinterpret_cast<unsigned char*>(data.data());
}

QByteArray randomBytes(int count)
{
    QByteArray out(count, Qt::Uninitialized);
    if (RAND_bytes(bytes(out), count) != 1) throw IoError(QStringLiteral("Sin fuente de azar segura"));
    return out;
}
} // namespace

AesGcmDataProtection::AesGcmDataProtection(std::shared_ptr<UserKeyStore> keys) : keys_(std::move(keys)) {}

AesGcmDataProtection::~AesGcmDataProtection()
{
    // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory about to be
    // freed.
    if (!key_.isEmpty()) OPENSSL_cleanse(key_.data(), size_t(key_.size()));
}

std::optional<QByteArray> AesGcmDataProtection::loadKey()
{
    try {
        // KeyUnavailableError derives from IoError, so it is caught first to pass through
        // unchanged.
        return keys_->load();
    } catch (const KeyUnavailableError&) {
        throw;
    } catch (const IoError& e) {
        // A key that exists but cannot be used says nothing about the sealed data.
        throw KeyUnavailableError(e.text());
    }
}

QByteArray AesGcmDataProtection::key(bool create)
{
    // Held across the key store calls too, so two threads sealing for the first time cannot each
    // make a key.
    std::lock_guard lock(mutex_);
    if (!key_.isEmpty()) return key_;
    std::optional<QByteArray> stored = loadKey();
    if (!stored && create) {
        const QByteArray fresh = randomBytes(keySize);
        try {
            keys_->store(fresh);
            stored = fresh;
        } catch (const IoError& e) {
            // Another process may have stored its key first: use that one.
            stored = loadKey();
            // Still nothing stored, so the failure to store is what gets reported; sealing under a
            // key that was not kept would lose the data.
            if (!stored) throw KeyUnavailableError(e.text());
        }
    }
    // No key anywhere: whatever was sealed before can never be opened again.
    if (!stored) throw IoError(QStringLiteral("No hay clave para abrir los datos protegidos"));
    // Checked before caching, so a damaged key is read again on the next call.
    if (stored->size() != keySize)
        throw KeyUnavailableError(QStringLiteral("La clave de los datos protegidos está dañada"));
    key_ = *stored;
    return key_;
}

QByteArray AesGcmDataProtection::protect(const QByteArray& plain, const QByteArray& associatedData)
{
    const QByteArray secretKey = key(true);
    const QByteArray nonce = randomBytes(nonceSize);
    QByteArray out = nonce;
    // Five plain bytes give 33: the nonce at 0 to 11, the cipher text at 12 to 16 and the tag at
    // 17 to 32.
    out.resize(nonceSize + plain.size() + tagSize);
    CipherContext cipher;
    int length = 0;
    int finalLength = 0;
    // The order matters: the nonce length is set before the nonce, and the associated data, marked
    // by a null output, goes in before the text. The tag exists only after the final step.
    const bool sealed =
        EVP_EncryptInit_ex(cipher.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(cipher.ctx, EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) == 1 &&
        EVP_EncryptInit_ex(cipher.ctx, nullptr, nullptr, bytes(secretKey), bytes(nonce)) == 1 &&
        EVP_EncryptUpdate(cipher.ctx, nullptr, &length, bytes(associatedData), int(associatedData.size())) ==
            1 &&
        EVP_EncryptUpdate(cipher.ctx, bytes(out) + nonceSize, &length, bytes(plain), int(plain.size())) ==
            1 &&
        EVP_EncryptFinal_ex(cipher.ctx, bytes(out) + nonceSize + length, &finalLength) == 1 &&
        EVP_CIPHER_CTX_ctrl(cipher.ctx, EVP_CTRL_GCM_GET_TAG, tagSize,
                            bytes(out) + nonceSize + plain.size()) == 1;
    if (!sealed) throw IoError(QStringLiteral("No se pudieron proteger los datos"));
    return out;
}

QByteArray AesGcmDataProtection::unprotect(const QByteArray& sealed, const QByteArray& associatedData)
{
    const QByteArray failure = QByteArrayLiteral("No se pudieron descifrar los datos protegidos");
    // Shorter than 28 bytes cannot hold nonce and tag, and would make cipherSize negative; exactly
    // 28 is a sealed empty text.
    if (sealed.size() < nonceSize + tagSize) throw IoError(QString::fromUtf8(failure));
    const QByteArray secretKey = key(false);
    const qsizetype cipherSize = sealed.size() - nonceSize - tagSize;
    QByteArray tag = sealed.right(tagSize);
    QByteArray out(cipherSize, Qt::Uninitialized);
    CipherContext cipher;
    int length = 0;
    int finalLength = 0;
    // The final step compares the tag, so the tag must be set before it.
    const bool opened =
        EVP_DecryptInit_ex(cipher.ctx, EVP_aes_256_gcm(), nullptr, nullptr, nullptr) == 1 &&
        EVP_CIPHER_CTX_ctrl(cipher.ctx, EVP_CTRL_GCM_SET_IVLEN, nonceSize, nullptr) == 1 &&
        EVP_DecryptInit_ex(cipher.ctx, nullptr, nullptr, bytes(secretKey), bytes(sealed)) == 1 &&
        EVP_DecryptUpdate(cipher.ctx, nullptr, &length, bytes(associatedData), int(associatedData.size())) ==
            1 &&
        EVP_DecryptUpdate(cipher.ctx, bytes(out), &length, bytes(sealed) + nonceSize, int(cipherSize)) == 1 &&
        EVP_CIPHER_CTX_ctrl(cipher.ctx, EVP_CTRL_GCM_SET_TAG, tagSize, tag.data()) == 1 &&
        EVP_DecryptFinal_ex(cipher.ctx, bytes(out) + length, &finalLength) == 1;
    if (!opened) {
        // GCM writes plain text before the tag is checked, so the rejected bytes are wiped.
        OPENSSL_cleanse(out.data(), size_t(out.size()));
        throw IoError(QString::fromUtf8(failure));
    }
    return out;
}
