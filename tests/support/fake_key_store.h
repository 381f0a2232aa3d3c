#pragma once

#include <atomic>

#include "app/platform/user_key_store.h"
#include "core/util/io_error.h"

// A user key kept in memory; it can be made unavailable to stand for a locked keyring or a
// refused key file.
class FakeKeyStore : public UserKeyStore {
public:
    std::optional<QByteArray> key;
    std::atomic<bool> failing = false;
    std::atomic<bool> offered = true;
    std::atomic<int> stores = 0;

    bool available() override { return offered; }
    std::optional<QByteArray> load() override
    {
        if (failing) throw IoError(QStringLiteral("clave no disponible"));
        return key;
    }
    void store(const QByteArray& newKey) override
    {
        if (failing) throw IoError(QStringLiteral("clave no disponible"));
        if (key) throw IoError(QStringLiteral("ya existe"));
        key = newKey;
        ++stores;
    }
};
