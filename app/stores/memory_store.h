#pragma once

#include "app/stores/key_value_store.h"
#include "app/stores/string_map.h"

// Values in memory only, for components built without a store; writes complete at once.
class MemoryStore final : public KeyValueStore {
public:
    std::optional<QString> getString(const QString& key) const override { return values_.value(key); }
    QCoro::Task<void> setString(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    StringMap values_;
};
