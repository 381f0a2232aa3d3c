#pragma once

#include <QByteArray>

#include <memory>

// Seals small secrets so that only the current user can open them again. The associated data
// is bound to the sealed bytes without being part of them: opening needs the same data. Both
// calls block (they may ask the desktop's keyring) and are made from worker threads; failures
// throw IoError, KeyUnavailableError when the user's key cannot be had right now.
class DataProtection {
public:
    virtual ~DataProtection() = default;

    virtual QByteArray protect(const QByteArray& plain, const QByteArray& associatedData) = 0;
    virtual QByteArray unprotect(const QByteArray& sealed, const QByteArray& associatedData) = 0;
};

// AES-256-GCM under the user's own random key, kept in the desktop's Secret Service when the
// session offers one, else in a key file readable only by the user in the configuration folder.
std::shared_ptr<DataProtection> systemDataProtection();
