#pragma once

#include <exception>
#include <memory>

#include "app/platform/user_key_store.h"

// The key file when one exists, else the Secret Service when the session offers one, else a new
// key file (also when the Secret Service refuses to store a new key). Once a key file exists it
// stays the key's place, so that a session without a Secret Service never leaves the user with
// two keys that each open only part of their data. A Secret Service that does not answer in time
// fails the call (KeyUnavailableError): its key may exist, so no key file is made in its place.
class DesktopUserKeyStore final : public UserKeyStore {
public:
    DesktopUserKeyStore(std::shared_ptr<UserKeyStore> keyFile, std::shared_ptr<UserKeyStore> secretService)
        : keyFile_(std::move(keyFile)), secretService_(std::move(secretService))
    {
    }

    std::optional<QByteArray> load() override
    {
        if (std::optional<QByteArray> key = keyFile_->load()) return key;
        if (secretService_->available()) return secretService_->load();
        return std::nullopt;
    }

    void store(const QByteArray& key) override
    {
        if (secretService_->available()) {
            try {
                secretService_->store(key);
                return;
            } catch (const KeyUnavailableError&) {
                throw;
            } catch (const std::exception&) {
                // Refused, and nothing was stored there (a key that exists is never replaced):
                // the key file serves instead, and is found first from now on.
            }
        }
        keyFile_->store(key);
    }

private:
    std::shared_ptr<UserKeyStore> keyFile_;
    std::shared_ptr<UserKeyStore> secretService_;
};
