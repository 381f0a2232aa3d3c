#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

#include "app/stores/string_map.h"
#include "app/platform/data_protection.h"
#include "core/util/serial_task_queue.h"

// The protected file of secrets: the ASCII magic "VXS1" followed by the sealed UTF-8 JSON object
// of the secret values. Reads and writes run one at a time, in call order, off the UI thread.
// The box replaces only a file whose content it knows: one it read or wrote, or none at all. A
// file it could not open because the user's key could not be had (KeyUnavailableError) is never
// replaced; one that the key at hand does not open, or that is damaged, is moved aside under a
// name of its own (keepUnreadableAside) before a write replaces it.
class SecretBox : public std::enable_shared_from_this<SecretBox> {
public:
    SecretBox(QString file, std::shared_ptr<DataProtection> protection);
    SecretBox(const SecretBox&) = delete;
    SecretBox& operator=(const SecretBox&) = delete;

    // No file gives an empty map. Fails (IoError) on a file that is present but not readable:
    // "Formato desconocido" without the magic or with nothing after it, "Contenido inesperado"
    // when the sealed JSON is not an object; KeyUnavailableError when the key cannot be had now.
    QCoro::Task<StringMap> read();
    // Seals the map and replaces the file through a temporary file and one rename. Fails with
    // KeyUnavailableError, leaving the file as it is, while the box has not opened an existing file.
    QCoro::Task<void> write(StringMap map);

    // True once the box has read its file, written it or found none; false also after a read
    // that found the file unreadable (the next write moves it aside).
    bool contentKnown() const { return content_ == Content::known; }

    const QString& file() const { return file_; }

    // Bound to every sealed content; files sealed with another text cannot be opened.
    static QByteArray associatedData();
    static QByteArray magic();

private:
    QString file_;
    std::shared_ptr<DataProtection> protection_;
    enum class Content { notRead, known, unreadable };

    SerialTaskQueue queue_;
    Content content_ = Content::notRead;
};
