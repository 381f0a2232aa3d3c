/*
 * Ties the system's memory pressure signal directly to the clearing of the image cache budget; the
 * guard keeps only a flag, set before connecting, so a repeated install cannot add a second
 * connection.
 */
#include "app/device/memory_pressure_guard.h"

#include <QCoreApplication>

#include "app/device/image_cache_budget.h"
#include "app/platform/memory_pressure_source.h"

MemoryPressureGuard& MemoryPressureGuard::instance()
{
    static MemoryPressureGuard* guard = new MemoryPressureGuard(QCoreApplication::instance());
    return *guard;
}

void MemoryPressureGuard::install(MemoryPressureSource& source, ImageCacheBudget& images)
{
    if (installed_) return;
    installed_ = true;
    connect(&source, &MemoryPressureSource::memoryPressure, &images, &ImageCacheBudget::clear);
}

void MemoryPressureGuard::install()
{
    install(systemMemoryPressureSource(), ImageCacheBudget::instance());
}
