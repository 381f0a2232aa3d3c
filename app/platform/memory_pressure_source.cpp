/*
 * Hands out one process-wide source, created on first use under the application object.
 */
#include "app/platform/memory_pressure_source.h"

#include <QCoreApplication>

MemoryPressureSource& systemMemoryPressureSource()
{
    static MemoryPressureSource* source = new MemoryPressureSource(QCoreApplication::instance());
    return *source;
}
