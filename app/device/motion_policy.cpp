/*
 * Settles once, from the stored marker, whether decorative motion runs, and keeps the resulting
 * policy in one process-wide slot that initialize fills and instance reads. A slow report changes
 * the live policy first and then stores the version code, which the next initialize hands to the
 * inputs builder.
 */
#include "app/device/motion_policy.h"

#include "core/util/console_log.h"

namespace {
std::unique_ptr<MotionPolicy>& current()
{
    static std::unique_ptr<MotionPolicy> policy;
    return policy;
}
} // namespace

MotionPolicy::MotionPolicy(std::shared_ptr<KeyValueStore> store, QString versionCode, MotionReason reason)
    : store_(std::move(store)), versionCode_(std::move(versionCode)), reason_(reason)
{
}

MotionPolicy* MotionPolicy::initialize(std::shared_ptr<KeyValueStore> store, QString versionCode,
                                       const InputsBuilder& inputs)
{
    const std::optional<QString> marker = store->getString(QString::fromLatin1(slowMarkerKey));
    const MotionReason reason = decideMotion(inputs(marker));
    // The reset deletes an earlier policy, so pointers obtained before this call must not be used
    // after it.
    current().reset(new MotionPolicy(std::move(store), std::move(versionCode), reason));
    return current().get();
}

MotionPolicy* MotionPolicy::instance()
{
    return current().get();
}

QCoro::Task<void> MotionPolicy::reportSlow()
{
    if (reportedSlow_) co_return;
    // Set before changed(), so its slots already read animates() as false.
    reportedSlow_ = true;
    emit changed();
    // The store outlives this call even if the policy is replaced meanwhile.
    std::shared_ptr<KeyValueStore> store = store_;
    try {
        auto write = store->setString(QString::fromLatin1(slowMarkerKey), versionCode_);
        co_await std::move(write);
    } catch (const std::exception& error) {
        consoleLine(QStringLiteral("No se pudo guardar la marca de animación lenta: ") +
                    QString::fromUtf8(error.what()));
    }
}
