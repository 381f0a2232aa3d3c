#pragma once

#include <QCoro/QCoroTask>

#include "app/stores/key_value_store.h"
#include "core/device/lite_mode_setting.h"

LiteModeSetting readLiteModeSetting(const KeyValueStore& store);
// Takes effect at the next start: the tier is fixed for the life of the process.
QCoro::Task<void> saveLiteModeSetting(KeyValueStore& store, LiteModeSetting setting);
