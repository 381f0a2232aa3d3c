#pragma once

#include <memory>
#include <mutex>

#include "app/platform/data_protection.h"
#include "app/platform/user_key_store.h"

// AES-256-GCM with a random 96-bit nonce per seal: the sealed bytes are the nonce, the cipher
// text and the 128-bit tag. The key is made on the first seal and read from the key store once.
// A key that cannot be had throws KeyUnavailableError from both calls; a sealed text that the
// key at hand does not open throws a plain IoError.
class AesGcmDataProtection final : public DataProtection {
public:
    static constexpr int keySize = 32;

    explicit AesGcmDataProtection(std::shared_ptr<UserKeyStore> keys);
    ~AesGcmDataProtection() override;

    QByteArray protect(const QByteArray& plain, const QByteArray& associatedData) override;
    QByteArray unprotect(const QByteArray& sealed, const QByteArray& associatedData) override;

private:
    // Failures to get the key throw KeyUnavailableError; no key at all when opening is an IoError.
    QByteArray key(bool create);
    std::optional<QByteArray> loadKey();

    std::mutex mutex_;
    std::shared_ptr<UserKeyStore> keys_;
    QByteArray key_;
};
