#pragma once

#include <QObject>

// Tells when the operating system asks programs to give memory back. Linux sends a desktop
// program no such notice, so the system's source never fires; tests fire their own.
class MemoryPressureSource : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    void memoryPressure();
};

MemoryPressureSource& systemMemoryPressureSource();
