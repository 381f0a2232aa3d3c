/*
 * Holds the process-wide watch in a guarded pointer, which turns null when the watch is destroyed.
 * An answer detaches the watch, stops its timer and withdraws the suggestion before the mark is
 * stored.
 */
#include "app/device/slow_device_watch.h"

#include <QPointer>

#include "core/util/console_log.h"

namespace {
QPointer<SlowDeviceWatch>& processWatch()
{
    static QPointer<SlowDeviceWatch> watch;
    return watch;
}
} // namespace

SlowDeviceWatch::SlowDeviceWatch(std::shared_ptr<KeyValueStore> store, QObject* parent)
    : QObject(parent), store_(std::move(store))
{
}

SlowDeviceWatch* SlowDeviceWatch::current()
{
    return processWatch().data();
}

void SlowDeviceWatch::setCurrent(SlowDeviceWatch* watch)
{
    processWatch() = watch;
}

QCoro::Task<void> SlowDeviceWatch::answered()
{
    SlowDeviceWatch* watch = processWatch().data();
    if (!watch) co_return;
    // Cleared before the write can suspend, so a second answer meanwhile finds no watch and
    // returns.
    processWatch() = nullptr;
    watch->timer_.stop();
    if (watch->suggesting_) {
        watch->suggesting_ = false;
        emit watch->suggestingChanged();
    }
    // Shares ownership of the store, since the watch may be destroyed while the write is pending.
    std::shared_ptr<KeyValueStore> store = watch->store_;
    try {
        auto write = store->setString(QString::fromLatin1(suggestedKey), QStringLiteral("1"));
        co_await std::move(write);
    } catch (const std::exception& error) {
        consoleLine(QStringLiteral("No se pudo guardar la sugerencia del modo ligero: ") +
                    QString::fromUtf8(error.what()));
    }
}
