#pragma once

#include <QString>

#include <memory>

#include "app/organize/organizer_profile_cache.h"
#include "app/loading/xtream_categories_cache.h"
#include "core/epg/epg_cache.h"
#include "app/media_info/media_info_cache.h"
#include "core/snapshots/playlist_snapshot_cache.h"

// The disk caches of the main window, each in its own folder under the platform's cache folder.
// A folder that cannot be made gives the cache that keeps nothing: the program then runs without
// that cache, and says nothing, since a cache is never needed to work.
namespace CacheFactories {

std::shared_ptr<PlaylistSnapshotCache> playlistSnapshots(const QString& cacheFolder);
std::shared_ptr<EpgCache> epgCache(const QString& cacheFolder);
std::shared_ptr<XtreamCategoriesCache> categoriesCache(const QString& cacheFolder);
std::shared_ptr<OrganizerProfileCache> organizerProfiles(const QString& cacheFolder);
std::shared_ptr<MediaInfoCache> mediaInfoCache(const QString& cacheFolder);

// The sub-folder of the cache folder, or empty when there is no cache folder.
QString subFolder(const QString& cacheFolder, const QString& name);

} // namespace CacheFactories
