#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

#include "app/stores/key_value_store.h"
#include "app/platform/package_identity.h"
#include "app/platform/platform_folders.h"

// Where the program keeps its data, and its plain store. A packaged installation has a data
// folder of its own with "store.json" in it; otherwise the platform's preferences store serves
// and the support folder is the data folder.
struct AppData {
    // "store.json", "secrets.bin" and "diagnostico.log" live here.
    QString directory;
    std::shared_ptr<KeyValueStore> store;
    // The platform's application support folder (downloads and the converter go in it).
    QString supportDirectory;

    // Never fails: whatever goes wrong with a packaged folder, the shared one serves.
    static QCoro::Task<AppData> open(const PlatformFolders& folders = systemFolders(),
                                     const PackageIdentity& package = systemPackageIdentity());
    // The same with the platform's answers already asked.
    static QCoro::Task<AppData> open(QString supportDirectory, std::optional<QString> packageFamilyName,
                                     QString localAppData);

    // Run once, when a packaged installation has no "store.json" yet: copies the text values of
    // the platform preferences (without their key prefix) and "secrets.bin" from the support
    // folder into the data folder, and writes the new "store.json". Fails only when that last
    // write fails.
    static QCoro::Task<void> migrateFromLegacy(QString supportDirectory, QString dataDirectory);
};

// The platform's application cache folder, asked of the platform on each call.
QString appCacheDirectory(const PlatformFolders& folders = systemFolders());
