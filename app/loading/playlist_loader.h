#pragma once

#include "app/loading/playlist_load_exception.h"
#include "app/loading/playlist_load_progress.h"
#include "core/lists/xtream_categories.h"
#include "core/models/playlist.h"
#include "core/sources/playlist_source.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <optional>

// What the application asks of a playlist download: the HTTP loader, or in tests a stand-in.
class PlaylistLoader {
public:
    using ProgressCallback = std::function<void(const PlaylistLoadProgress&)>;

    virtual ~PlaylistLoader() = default;
    // Gives the playlist with its catalog, or fails with PlaylistLoadException.
    virtual QCoro::Task<PlaylistPtr> load(PlaylistSourcePtr source, ProgressCallback onProgress,
                                          std::optional<QString> snapshotPath = std::nullopt,
                                          std::optional<XtreamCategories> categories = std::nullopt) = 0;
    // Fails the running load with `cancelled`.
    virtual void cancel() = 0;
};

// Reaches no server: every load fails as unreachable, so a controller built without a loader
// never touches the network.
class NoPlaylistLoader final : public PlaylistLoader {
public:
    QCoro::Task<PlaylistPtr> load(PlaylistSourcePtr source, ProgressCallback onProgress,
                                  std::optional<QString> snapshotPath = std::nullopt,
                                  std::optional<XtreamCategories> categories = std::nullopt) override;
    void cancel() override {}
};
