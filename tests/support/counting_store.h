#pragma once

#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>

#include "app/stores/key_value_store.h"
#include "core/util/io_error.h"

// A store that keeps values in memory, counts the writes and removals of each key and fails
// writes and removals on demand (the value then stays as it was).
class CountingStore final : public KeyValueStore {
public:
    std::optional<QString> getString(const QString& key) const override { return values.value(key); }
    QCoro::Task<void> setString(QString key, QString value) override
    {
        ++writes[key];
        if (failing) throw IoError(QStringLiteral("disco lleno"));
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override
    {
        ++removals[key];
        if (failing) throw IoError(QStringLiteral("disco lleno"));
        values.remove(key);
        co_return;
    }

    // The stored setting as JSON.
    QJsonObject object(const char* key) const
    {
        return QJsonDocument::fromJson(values.value(QString::fromLatin1(key)).toUtf8()).object();
    }

    QHash<QString, QString> values;
    QHash<QString, int> writes;
    QHash<QString, int> removals;
    bool failing = false;
};
