#pragma once

#include <QString>

#include "app/platform/user_key_store.h"

// The key as a file of its raw bytes that only its owner may read or write (mode 0600). A file
// that others could read, that belongs to another user or that is not a plain file is refused.
class KeyFileKeyStore final : public UserKeyStore {
public:
    explicit KeyFileKeyStore(QString path) : path_(std::move(path)) {}

    std::optional<QByteArray> load() override;
    void store(const QByteArray& key) override;

    const QString& path() const { return path_; }

private:
    QString path_;
};
