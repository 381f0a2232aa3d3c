/*
 * Derives the performance tier from the user's setting, or from the device when that setting is
 * automatic.
 */
#include "core/device/performance_tier.h"

QString detectFormFactor(bool television)
{
    return television ? QStringLiteral("tv") : QStringLiteral("desktop");
}

PerformanceTier detectPerformanceTier(LiteModeSetting setting, bool television, int processorCount)
{
    switch (setting) {
    case LiteModeSetting::off:
        return PerformanceTier::normal;
    case LiteModeSetting::on:
        return PerformanceTier::lite;
    case LiteModeSetting::automatic:
        break;
    }
    // Reached only for automatic: a television with 2 processors gives lite, one with 3 gives
    // normal.
    const bool weakTelevision = detectFormFactor(television) == QLatin1String("tv") && processorCount <= 2;
    return weakTelevision ? PerformanceTier::lite : PerformanceTier::normal;
}
