#pragma once

#include <atomic>

#include "app/platform/user_key_store.h"
#include "core/util/io_error.h"

// A user key kept in memory. It can stand for a locked keyring (`failing`: every call throws
// KeyUnavailableError), a service that does not answer in time (`answering` false: asking
// whether it is there throws too), one that refuses to store a new key (`refusing`), or a
// session without the service (`offered` false).
class FakeKeyStore : public UserKeyStore {
public:
    std::optional<QByteArray> key;
    std::atomic<bool> failing = false;
    std::atomic<bool> answering = true;
    std::atomic<bool> refusing = false;
    std::atomic<bool> offered = true;
    std::atomic<int> stores = 0;
    std::atomic<int> loads = 0;

    bool available() override
    {
        if (!answering) throw KeyUnavailableError(QStringLiteral("sin respuesta a tiempo"));
        return offered;
    }
    std::optional<QByteArray> load() override
    {
        ++loads;
        if (failing) throw KeyUnavailableError(QStringLiteral("clave no disponible"));
        return key;
    }
    void store(const QByteArray& newKey) override
    {
        if (failing) throw KeyUnavailableError(QStringLiteral("clave no disponible"));
        if (refusing) throw IoError(QStringLiteral("no se guardó"));
        if (key) throw IoError(QStringLiteral("ya existe"));
        key = newKey;
        ++stores;
    }
};
