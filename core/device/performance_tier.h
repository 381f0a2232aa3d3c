#pragma once

#include <QString>

#include "core/device/lite_mode_setting.h"

enum class PerformanceTier { normal, lite };

// "tv" when the platform said the device is a television, else "desktop".
QString detectFormFactor(bool television);

// off gives normal and on lite; automatic gives lite only on a television with at most two
// processors, so a desktop computer is never put in lite mode on its own.
PerformanceTier detectPerformanceTier(LiteModeSetting setting, bool television, int processorCount);
