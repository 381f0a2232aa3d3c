/*
 * Runs the start-up decisions on lite mode and the welcome animation. The first step's result is
 * meant as the lite flag of the second, so the tier has to be decided first.
 */
#include "app/device/lite_mode_startup.h"

#include "app/device/image_cache_budget.h"
#include "app/device/lite_mode_store.h"
#include "app/device/lite_scope.h"
#include "app/device/memory_pressure_guard.h"
#include "app/device/motion_policy.h"
#include "core/device/performance_tier.h"
#include "core/util/console_log.h"

bool startLiteMode(const KeyValueStore& store, bool television, const DeviceCapabilities& device)
{
    const PerformanceTier tier =
        detectPerformanceTier(readLiteModeSetting(store), television, device.processorCount());
    const bool lite = tier == PerformanceTier::lite;
    // Set in both cases, while the image limits and the memory guard follow only in lite mode.
    LiteScope::instance()->setActive(lite);
    if (lite) {
        ImageCacheBudget::instance().applyLiteLimits();
        MemoryPressureGuard::instance().install();
    }
    consoleLine(QStringLiteral("Modo ligero: ") + (lite ? QStringLiteral("true") : QStringLiteral("false")));
    return lite;
}

MotionPolicy* startMotionPolicy(std::shared_ptr<KeyValueStore> store, QString versionCode, bool lite,
                                const DeviceCapabilities& device)
{
    const bool disabled = device.animationsDisabled();
    // The slow marker arrives as the callback's argument, so the inputs are put together there.
    // The captures refer to locals and are valid only until this function returns.
    MotionPolicy* policy =
        MotionPolicy::initialize(std::move(store), versionCode, [&](const std::optional<QString>& marker) {
            return MotionInputs{.lite = lite,
                                .animationsDisabled = disabled,
                                .slowMarker = marker,
                                .versionCode = versionCode};
        });
    consoleLine(QStringLiteral("Animación de la bienvenida: ") + motionReasonName(policy->reason()));
    return policy;
}
