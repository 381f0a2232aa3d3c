/*
 * Keeps the image limits in one shared object and announces changes and clearing by signals.
 */
#include "app/device/image_cache_budget.h"

#include <QGuiApplication>
#include <QQuickWindow>

// The application becomes the parent only if it exists by the first call.
ImageCacheBudget& ImageCacheBudget::instance()
{
    static ImageCacheBudget* budget = new ImageCacheBudget(QCoreApplication::instance());
    return *budget;
}

void ImageCacheBudget::setLimits(qint64 maxBytes, int maxImages)
{
    maxBytes_ = maxBytes;
    maxImages_ = maxImages;
    emit limitsChanged();
}

void ImageCacheBudget::clear()
{
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        if (auto* quick = qobject_cast<QQuickWindow*>(window)) quick->releaseResources();
    }
    emit cleared();
}
