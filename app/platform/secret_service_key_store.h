#pragma once

#include <atomic>
#include <optional>

#include "app/platform/user_key_store.h"

// The key as an item of the desktop's Secret Service (the login keyring), text in base64.
class SecretServiceKeyStore final : public UserKeyStore {
public:
    // True when the session bus has a Secret Service running or ready to start; asked again until
    // the answer is yes. A bus that does not answer in time throws KeyUnavailableError.
    bool available() override;
    std::optional<QByteArray> load() override;
    void store(const QByteArray& key) override;

private:
    std::atomic<bool> available_ = false;
};
