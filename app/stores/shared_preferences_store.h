#pragma once

#include <memory>

#include "app/stores/key_value_store.h"

// The plain store when the program has no data folder of its own: every operation goes to the
// platform's preferences store.
class SharedPreferencesStore final : public KeyValueStore {
public:
    explicit SharedPreferencesStore(std::shared_ptr<KeyValueStore> preferences)
        : preferences_(std::move(preferences))
    {
    }

    std::optional<QString> getString(const QString& key) const override
    {
        return preferences_->getString(key);
    }
    QCoro::Task<void> setString(QString key, QString value) override
    {
        return preferences_->setString(std::move(key), std::move(value));
    }
    QCoro::Task<void> remove(QString key) override { return preferences_->remove(std::move(key)); }

private:
    std::shared_ptr<KeyValueStore> preferences_;
};
