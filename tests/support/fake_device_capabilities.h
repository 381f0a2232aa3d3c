#pragma once

#include "app/platform/device_capabilities.h"

// A machine with the answers a test chooses.
struct FakeDeviceCapabilities final : DeviceCapabilities {
    int processors = 8;
    bool noAnimations = false;

    int processorCount() const override { return processors; }
    bool animationsDisabled() const override { return noAnimations; }
};
