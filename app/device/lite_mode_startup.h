#pragma once

#include <QString>

#include <memory>

#include "app/platform/device_capabilities.h"
#include "app/stores/key_value_store.h"

class MotionPolicy;

// The program entry's lite-mode step: decides the tier from "lite_mode" and the television
// flag, fixes LiteScope, and in lite mode limits the image caches and installs the
// memory-pressure guard. Writes "Modo ligero: true|false" to the console; gives whether lite
// mode is on.
bool startLiteMode(const KeyValueStore& store, bool television,
                   const DeviceCapabilities& device = systemDeviceCapabilities());

// The program entry's motion step: decides the welcome animation's policy for this start and
// writes its reason to the console.
MotionPolicy* startMotionPolicy(std::shared_ptr<KeyValueStore> store, QString versionCode, bool lite,
                                const DeviceCapabilities& device = systemDeviceCapabilities());
