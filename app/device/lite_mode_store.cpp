/*
 * Reads and writes the lite mode setting as text, both under the same key of the given store.
 */
#include "app/device/lite_mode_store.h"

LiteModeSetting readLiteModeSetting(const KeyValueStore& store)
{
    return parseLiteModeSetting(store.getString(QString::fromLatin1(liteModeSettingKey)));
}

QCoro::Task<void> saveLiteModeSetting(KeyValueStore& store, LiteModeSetting setting)
{
    auto write = store.setString(QString::fromLatin1(liteModeSettingKey), liteModeSettingName(setting));
    co_await std::move(write);
}
