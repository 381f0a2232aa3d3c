#pragma once

#include <QByteArray>

#include <optional>

#include "app/platform/key_unavailable_error.h"

// Where the user's own key for protected data lives. Calls block and may come from worker
// threads; failures throw IoError, KeyUnavailableError when the place did not answer now (it
// may answer later).
class UserKeyStore {
public:
    virtual ~UserKeyStore() = default;

    // Whether this place can be used in this session at all. Throws KeyUnavailableError when that
    // cannot be told right now.
    virtual bool available() { return true; }

    // The stored key, or none when no key was ever stored here. A key that exists but cannot be
    // used (locked, damaged, readable by others) is a failure, never none: a new key would make
    // everything sealed with the old one unreadable.
    virtual std::optional<QByteArray> load() = 0;
    // Stores a new key; fails rather than replace a key that exists.
    virtual void store(const QByteArray& key) = 0;
};
