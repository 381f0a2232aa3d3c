/*
 * Holds all values in memory and saves them by rewriting one JSON file. open() reads the file on a
 * worker thread, and each change updates the map first and then waits for its turn in the save
 * queue.
 */
#include "file_key_value_store.h"

#include <QFileInfo>

#include "core/util/off_thread.h"
#include "core/util/whole_file.h"

FileKeyValueStore::FileKeyValueStore(QString file, StringMap values)
    : file_(std::move(file)), values_(std::move(values))
{
}

QCoro::Task<std::shared_ptr<FileKeyValueStore>> FileKeyValueStore::open(QString file)
{
    QCoro::Task<StringMap> reading = runOffThread([file] {
        // Files and folders left by older versions were made with the umask's modes.
        narrowToOwner(QFileInfo(file).absolutePath());
        narrowToOwner(file);
        const std::optional<QByteArray> bytes = readWholeFile(file);
        // A missing file is an empty store, not an error.
        if (!bytes) return StringMap();
        try {
            std::optional<StringMap> map = StringMap::fromJson(*bytes);
            // Thrown inside the try so that the handler below adds the file path to this message
            // too.
            if (!map) throw IoError(QStringLiteral("no es un objeto JSON"));
            return std::move(*map);
        } catch (const IoError& e) {
            throw IoError(QStringLiteral("%1: %2").arg(file, e.text()));
        }
    });
    StringMap values = co_await std::move(reading);
    co_return std::make_shared<FileKeyValueStore>(file, std::move(values));
}

QCoro::Task<void> FileKeyValueStore::write(QString file, StringMap map)
{
    QCoro::Task<void> writing = runOffThread([file, map] { writeWholeFile(file, map.toJson()); });
    co_await std::move(writing);
}

QCoro::Task<void> FileKeyValueStore::setString(QString key, QString value)
{
    // Changed before the save, so getString() returns the new value at once and keeps it if the
    // save fails.
    values_.insert(key, value);
    QCoro::Task<void> saving = queueSave();
    co_await std::move(saving);
}

QCoro::Task<void> FileKeyValueStore::remove(QString key)
{
    // Removing an absent key leaves the file alone.
    if (!values_.remove(key)) co_return;
    QCoro::Task<void> saving = queueSave();
    co_await std::move(saving);
}

// write() takes the map by value, so the worker gets a copy made when the job starts. The store
// must be owned by a shared_ptr, or shared_from_this() throws.
QCoro::Task<void> FileKeyValueStore::queueSave()
{
    // The job holds the store, so a save still queued when the last owner lets go still runs.
    QCoro::Task<void> saving =
        saves_.run([self = shared_from_this()] { return write(self->file_, self->values_); });
    co_await std::move(saving);
}
