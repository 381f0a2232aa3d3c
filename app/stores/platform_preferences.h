#pragma once

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

#include "app/stores/key_value_store.h"

// The platform's own preferences store: the plain store when the program has no data folder of
// its own. Here it is a JSON file of prefixed keys in the support folder.

// The file the preferences store keeps in the support folder, and the prefix it puts before
// every key there; the one-time move into a folder of the program's own reads both.
QString platformPreferencesFileName();
QString platformPreferencesKeyPrefix();

// Opens the preferences store of the support folder. Never fails: a file that cannot be read
// (also JSON that is not an object) is kept aside under a name of its own (keepUnreadableAside;
// a console line says so) and the store starts empty.
QCoro::Task<std::shared_ptr<KeyValueStore>> openPlatformPreferences(QString supportFolder);
