#pragma once

#include <QObject>

#include <memory>

#include "app/stores/key_value_store.h"

// Favorites, watch history and watch progress per playlist source, kept in the store
// ("library_favorites", "library_history", "library_progress"). The library issue grows it;
// for now it holds its store so that the program can be wired.
class LibraryController : public QObject {
    Q_OBJECT
public:
    explicit LibraryController(std::shared_ptr<KeyValueStore> store, QObject* parent = nullptr)
        : QObject(parent), store_(std::move(store))
    {
    }

    KeyValueStore& store() const { return *store_; }

signals:
    void changed();

private:
    std::shared_ptr<KeyValueStore> store_;
};
