#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

// The platform's own preferences store: the plain store when the program has no data folder of
// its own. Reads answer at once; writes complete when stored.
class PlatformPreferences {
public:
    virtual ~PlatformPreferences() = default;

    virtual std::optional<QString> getString(const QString& key) const = 0;
    virtual QCoro::Task<void> setString(QString key, QString value) = 0;
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// The file the preferences store keeps in the support folder, and the prefix it puts before
// every key there; the one-time move into a folder of the program's own reads both.
QString platformPreferencesFileName();
QString platformPreferencesKeyPrefix();

// Opens the preferences store of the support folder: a JSON file of prefixed keys. Never fails:
// a file that cannot be read is kept aside under its name with ".unreadable" appended (a console
// line says so) and the store starts empty.
QCoro::Task<std::shared_ptr<PlatformPreferences>> openPlatformPreferences(QString supportFolder);
