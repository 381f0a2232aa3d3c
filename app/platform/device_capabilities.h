#pragma once

// What the machine offers that lite mode and the motion policy look at.
class DeviceCapabilities {
public:
    virtual ~DeviceCapabilities() = default;

    virtual int processorCount() const = 0;
    // The desktop's accessibility setting asks programs not to animate.
    virtual bool animationsDisabled() const = 0;
};

// The running machine: Qt's count of processors, and GNOME's "enable-animations" where that
// setting exists (no elsewhere).
const DeviceCapabilities& systemDeviceCapabilities();
