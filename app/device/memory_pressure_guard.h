#pragma once

#include <QObject>

class ImageCacheBudget;
class MemoryPressureSource;

// In lite mode, empties the image caches whenever the system reports memory pressure.
class MemoryPressureGuard : public QObject {
    Q_OBJECT
public:
    // The process's guard; tests make their own.
    static MemoryPressureGuard& instance();
    using QObject::QObject;

    // Registers with the source once; later calls do nothing.
    void install(MemoryPressureSource& source, ImageCacheBudget& images);
    void install();
    bool installed() const { return installed_; }

private:
    bool installed_ = false;
};
