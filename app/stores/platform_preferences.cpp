/*
 * Keeps the platform preferences in one JSON file and hides the key prefix from callers. Opening
 * tries the file first; if it cannot be read, it is moved aside and an empty store takes over the
 * same path.
 */
#include "app/stores/platform_preferences.h"

#include <QDir>

#include "app/stores/file_key_value_store.h"
#include "app/stores/unreadable_copies.h"
#include "core/util/console_log.h"
#include "core/util/io_error.h"
#include "core/util/off_thread.h"
#include "core/util/whole_file.h"

namespace {
// Adds the prefix on each access, so volume is stored as vexilo::volume; keys in the file without
// the prefix cannot be reached from here but are kept when it is saved.
class JsonFilePreferences final : public KeyValueStore {
public:
    explicit JsonFilePreferences(std::shared_ptr<FileKeyValueStore> file) : file_(std::move(file)) {}

    std::optional<QString> getString(const QString& key) const override
    {
        return file_->getString(platformPreferencesKeyPrefix() + key);
    }
    QCoro::Task<void> setString(QString key, QString value) override
    {
        return file_->setString(platformPreferencesKeyPrefix() + key, std::move(value));
    }
    QCoro::Task<void> remove(QString key) override
    {
        return file_->remove(platformPreferencesKeyPrefix() + key);
    }

private:
    std::shared_ptr<FileKeyValueStore> file_;
};

// An IoError ends here with a console line, because failing to move the file must not stop the
// store from opening.
QCoro::Task<void> keepAside(QString path)
{
    try {
        QCoro::Task<QString> moving = runOffThread([path] { return keepUnreadableAside(path); });
        const QString aside = co_await std::move(moving);
        consoleLine(QStringLiteral("Preferencias ilegibles apartadas en ") + aside);
    } catch (const IoError& e) {
        consoleLine(QStringLiteral("No se pudieron apartar las preferencias ilegibles: ") + e.text());
    }
}
} // namespace

QString platformPreferencesFileName()
{
    return QStringLiteral("preferences.json");
}

QString platformPreferencesKeyPrefix()
{
    return QStringLiteral("vexilo::");
}

QCoro::Task<std::shared_ptr<KeyValueStore>> openPlatformPreferences(QString supportFolder)
{
    const QString path = QDir(supportFolder).filePath(platformPreferencesFileName());
    std::shared_ptr<FileKeyValueStore> file;
    try {
        QCoro::Task<std::shared_ptr<FileKeyValueStore>> opening = FileKeyValueStore::open(path);
        file = co_await std::move(opening);
    } catch (const IoError& e) {
        consoleLine(QStringLiteral("No se pudieron leer las preferencias: ") + e.text());
    }
    // Null only after the IoError above, since a missing file opens as an empty store. The move is
    // awaited before the new store exists, because its first save would replace the unreadable
    // file.
    if (!file) {
        QCoro::Task<void> moving = keepAside(path);
        co_await std::move(moving);
        file = std::make_shared<FileKeyValueStore>(path, StringMap());
    }
    co_return std::make_shared<JsonFilePreferences>(std::move(file));
}
