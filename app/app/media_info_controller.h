#pragma once

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "core/library/http_media_info_loader.h"
#include "core/library/media_info.h"
#include "core/library/media_info_cache.h"
#include "core/models/channel.h"
#include "core/models/series.h"

// Movie and series details for the screens, from the panel through the loader and the disk
// cache. Until those requests exist every entry answers `unsupported` and nothing loads, so the
// screens show their plain forms. `lookup` and `ensure` are virtual so that tests can answer.
class MediaInfoController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the program")
public:
    MediaInfoController(std::shared_ptr<HttpMediaInfoLoader> loader, std::shared_ptr<MediaInfoCache> cache,
                        QObject* parent = nullptr)
        : QObject(parent), loader_(std::move(loader)), cache_(std::move(cache))
    {
    }

    HttpMediaInfoLoader& loader() const { return *loader_; }
    MediaInfoCache& cache() const { return *cache_; }

    // Answers at once without loading.
    virtual MediaInfoResult lookup(const ChannelPtr& entry, const SeriesPtr& series) const
    {
        Q_UNUSED(entry);
        Q_UNUSED(series);
        return {MediaInfoStatus::unsupported, std::nullopt};
    }
    // Starts loading what lookup would need; notifies when it arrives.
    virtual void ensure(const ChannelPtr& entry, const SeriesPtr& series)
    {
        Q_UNUSED(entry);
        Q_UNUSED(series);
    }
    // Best first, at most 20; empty without similarity data.
    QList<ChannelPtr> similarMovies(const ChannelPtr&, const QList<ChannelPtr>&) const { return {}; }
    QList<SeriesPtr> similarShows(const SeriesPtr&, const QList<SeriesPtr>&) const { return {}; }
    // Loads the details of a few movies like this one in the background; returns at once.
    void warmSimilarMovies(const ChannelPtr&, const QList<ChannelPtr>&) {}

signals:
    void changed();

private:
    std::shared_ptr<HttpMediaInfoLoader> loader_;
    std::shared_ptr<MediaInfoCache> cache_;
};
