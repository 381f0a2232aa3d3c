#pragma once

#include <QObject>

#include <memory>

#include "core/library/http_media_info_loader.h"
#include "core/library/media_info_cache.h"

// Movie and series details for the screens, from the panel through the loader and the disk
// cache. For now it holds both so that the program can be wired.
class MediaInfoController : public QObject {
    Q_OBJECT
public:
    MediaInfoController(std::shared_ptr<HttpMediaInfoLoader> loader, std::shared_ptr<MediaInfoCache> cache,
                        QObject* parent = nullptr)
        : QObject(parent), loader_(std::move(loader)), cache_(std::move(cache))
    {
    }

    HttpMediaInfoLoader& loader() const { return *loader_; }
    MediaInfoCache& cache() const { return *cache_; }

signals:
    void changed();

private:
    std::shared_ptr<HttpMediaInfoLoader> loader_;
    std::shared_ptr<MediaInfoCache> cache_;
};
