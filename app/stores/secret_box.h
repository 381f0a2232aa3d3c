#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

#include "app/stores/string_map.h"
#include "app/platform/data_protection.h"
#include "core/util/serial_task_queue.h"

// The protected file of secrets: the ASCII magic "VXS1" followed by the sealed UTF-8 JSON object
// of the secret values. Reads and writes run one at a time, in call order, off the UI thread.
// A file that could not be read is moved aside (its name with ".unreadable" appended) before a
// write replaces it, so a passing failure never wipes what it held.
class SecretBox : public std::enable_shared_from_this<SecretBox> {
public:
    SecretBox(QString file, std::shared_ptr<DataProtection> protection);
    SecretBox(const SecretBox&) = delete;
    SecretBox& operator=(const SecretBox&) = delete;

    // No file gives an empty map. Fails (IoError) on a file that is present but not readable:
    // "Formato desconocido" without the magic or with nothing after it, "Contenido inesperado"
    // when the sealed JSON is not an object.
    QCoro::Task<StringMap> read();
    // Seals the map and replaces the file through a temporary file and one rename.
    QCoro::Task<void> write(StringMap map);

    const QString& file() const { return file_; }

    // Bound to every sealed content; files sealed with another text cannot be opened.
    static QByteArray associatedData();
    static QByteArray magic();

private:
    QString file_;
    std::shared_ptr<DataProtection> protection_;
    SerialTaskQueue queue_;
    bool unreadable_ = false;
};
