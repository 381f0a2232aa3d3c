/*
 * Chooses the folder and the store the program works with. A packaged installation gets its own
 * folder, filled once from the shared support folder when it has no store file; if that raises an
 * IoError, or there is no package, the platform preferences in the support folder are used. File
 * work runs off the calling thread, and each step is awaited before the next because the later
 * ones rely on its files.
 */
#include "app_data.h"

#include <QDir>
#include <QFileInfo>

#include "app/stores/file_key_value_store.h"
#include "app/stores/shared_preferences_store.h"
#include "app/stores/string_map.h"
#include "app/stores/platform_preferences.h"
#include "core/util/console_log.h"
#include "core/util/io_error.h"
#include "core/util/off_thread.h"
#include "core/util/whole_file.h"

namespace {
const QString storeFileName = QStringLiteral("store.json");
const QString secretsFileName = QStringLiteral("secrets.bin");

QCoro::Task<std::shared_ptr<KeyValueStore>> openPackagedStore(QString supportDirectory, QString dataDirectory)
{
    const QString file = QDir(dataDirectory).filePath(storeFileName);
    QCoro::Task<bool> making = runOffThread([dataDirectory, file] {
        makePrivateFolder(dataDirectory);
        return QFileInfo::exists(file);
    });
    const bool stored = co_await std::move(making);
    // The migration writes the store file last, so its presence means the migration finished; one
    // cut short earlier runs again at the next opening.
    if (!stored) {
        QCoro::Task<void> migrating = AppData::migrateFromLegacy(supportDirectory, dataDirectory);
        co_await std::move(migrating);
    }
    QCoro::Task<std::shared_ptr<FileKeyValueStore>> opening = FileKeyValueStore::open(file);
    co_return co_await std::move(opening);
}
} // namespace

QCoro::Task<AppData> AppData::open(const PlatformFolders& folders, const PackageIdentity& package)
{
    return open(folders.applicationSupport(), package.packageFamilyName(), package.localAppData());
}

QCoro::Task<AppData> AppData::open(QString support, std::optional<QString> family, QString localAppData)
{
    // Both answers are needed to build the path, so a family name with an empty local folder also
    // leads to the shared store.
    if (family && !localAppData.isEmpty()) {
        // A family of Demo_1 gives Packages/Demo_1/LocalState/vexilotv under the local data
        // folder.
        const QString directory =
            QDir(localAppData).filePath(QStringLiteral("Packages/%1/LocalState/vexilotv").arg(*family));
        try {
            QCoro::Task<std::shared_ptr<KeyValueStore>> opening = openPackagedStore(support, directory);
            std::shared_ptr<KeyValueStore> store = co_await std::move(opening);
            co_return AppData{directory, std::move(store), support};
        } catch (const IoError& e) {
            consoleLine(QStringLiteral("Sin carpeta propia de la Tienda, se usa la compartida: ") + e.text());
        }
    }
    QCoro::Task<std::shared_ptr<KeyValueStore>> opening = openPlatformPreferences(support);
    std::shared_ptr<KeyValueStore> preferences = co_await std::move(opening);
    co_return AppData{support, std::make_shared<SharedPreferencesStore>(std::move(preferences)), support};
}

QCoro::Task<void> AppData::migrateFromLegacy(QString supportDirectory, QString dataDirectory)
{
    StringMap values;
    try {
        QCoro::Task<StringMap> reading = runOffThread([supportDirectory] {
            StringMap copied;
            const QString file = QDir(supportDirectory).filePath(platformPreferencesFileName());
            const std::optional<QByteArray> bytes = readWholeFile(file);
            // A missing file or JSON that is not an object yields no values, and the migration
            // goes on with an empty map.
            if (!bytes) return copied;
            const std::optional<StringMap> preferences = StringMap::fromJson(*bytes);
            if (!preferences) return copied;
            const QString prefix = platformPreferencesKeyPrefix();
            for (const QString& key : preferences->keys()) {
                // With the prefix vexilo:: the key vexilo::volume becomes volume, and keys without
                // the prefix are left behind.
                if (key.startsWith(prefix)) copied.insert(key.mid(prefix.size()), *preferences->value(key));
            }
            return copied;
        });
        values = co_await std::move(reading);
    } catch (const IoError& e) {
        consoleLine(QStringLiteral("No se pudieron leer las preferencias de la carpeta compartida: ") +
                    e.text());
    }

    try {
        QCoro::Task<void> copying = runOffThread([supportDirectory, dataDirectory] {
            const QString from = QDir(supportDirectory).filePath(secretsFileName);
            const QString to = QDir(dataDirectory).filePath(secretsFileName);
            // Secrets already in the data folder win, so a repeated migration cannot replace them
            // with older ones.
            if (QFileInfo::exists(to)) return;
            // Read and written again rather than copied: the copy is made owner-only whatever
            // the old file's mode was.
            const std::optional<QByteArray> bytes = readWholeFile(from);
            if (bytes) writeWholeFile(to, *bytes);
        });
        co_await std::move(copying);
    } catch (const IoError& e) {
        consoleLine(QStringLiteral("No se pudieron copiar los secretos de la carpeta compartida: ") +
                    e.text());
    }

    // Written even when values is empty, as the file itself stops the next migration. An error
    // here is not caught: it passes through openPackagedStore() to open(), which then uses the
    // shared folder.
    QCoro::Task<void> writing = FileKeyValueStore::write(QDir(dataDirectory).filePath(storeFileName), values);
    co_await std::move(writing);
}

QString appCacheDirectory(const PlatformFolders& folders)
{
    return folders.applicationCache();
}
