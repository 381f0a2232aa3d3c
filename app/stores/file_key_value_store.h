#pragma once

#include <memory>

#include "app/stores/key_value_store.h"
#include "app/stores/string_map.h"
#include "core/util/serial_task_queue.h"

// The values in memory, kept in one JSON file that every change rewrites whole. Saves run one
// after another in call order on a worker thread; each writes the values as they stand when it
// starts, so a late save writes the newest state. A failed save fails its own write only: the
// value stays in memory and later saves still run.
class FileKeyValueStore final : public KeyValueStore, public std::enable_shared_from_this<FileKeyValueStore> {
public:
    // Reads the file when it exists. Fails when its content is not a UTF-8 JSON object (a list
    // or a lone value too: saving over it would lose what it holds unseen).
    static QCoro::Task<std::shared_ptr<FileKeyValueStore>> open(QString file);

    // Writes the map as the file's whole content through a temporary file and one rename.
    static QCoro::Task<void> write(QString file, StringMap map);

    std::optional<QString> getString(const QString& key) const override { return values_.value(key); }
    QCoro::Task<void> setString(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

    const QString& file() const { return file_; }
    const StringMap& values() const { return values_; }

    FileKeyValueStore(QString file, StringMap values);

private:
    QCoro::Task<void> queueSave();

    QString file_;
    StringMap values_;
    SerialTaskQueue saves_;
};
