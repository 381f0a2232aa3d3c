#pragma once

#include <QObject>

#include <memory>

#include "app/stores/key_value_store.h"

// Parental control over the store ("parental_pin", "parental_throttle"): the PIN, the throttle
// of wrong attempts and the temporary unlock come with the settings issue; for now it holds its
// store so that the program can be wired.
class ParentalController : public QObject {
    Q_OBJECT
public:
    explicit ParentalController(std::shared_ptr<KeyValueStore> store, QObject* parent = nullptr)
        : QObject(parent), store_(std::move(store))
    {
    }

    KeyValueStore& store() const { return *store_; }

signals:
    void changed();

private:
    std::shared_ptr<KeyValueStore> store_;
};
