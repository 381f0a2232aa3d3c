/*
 * Turns the cache folder's path into the program's caches. Four factories send their sub-folder
 * through prepared() and pick a file-backed cache or one that keeps nothing by whether a path
 * comes back; playlistSnapshots() leaves that choice to createPlaylistSnapshotCache(). An empty
 * path is the failure signal all the way up from subFolder().
 */
#include "app/main/cache_factories.h"

#include <QDir>

#include "app/loading/file_epg_cache.h"
#include "core/util/whole_file.h"

namespace CacheFactories {

namespace {

// The folder when it exists (made owner-only) or could be made; empty otherwise.
QString prepared(const QString& cacheFolder, const QString& name)
{
    const QString folder = subFolder(cacheFolder, name);
    // The empty check comes first, so no attempt is made to create a folder without a path.
    if (folder.isEmpty() || !tryMakePrivateFolder(folder)) return {};
    return folder;
}

} // namespace

QString subFolder(const QString& cacheFolder, const QString& name)
{
    // QDir reads an empty path as the working directory, so "epg" would otherwise land wherever
    // the program was started.
    if (cacheFolder.isEmpty()) return {};
    return QDir(cacheFolder).filePath(name);
}

std::shared_ptr<PlaylistSnapshotCache> playlistSnapshots(const QString& cacheFolder)
{
    return createPlaylistSnapshotCache(subFolder(cacheFolder, QStringLiteral("playlists")));
}

std::shared_ptr<EpgCache> epgCache(const QString& cacheFolder)
{
    const QString folder = prepared(cacheFolder, QStringLiteral("epg"));
    if (folder.isEmpty()) return std::make_shared<NoEpgCache>();
    return std::make_shared<FileEpgCache>(folder);
}

std::shared_ptr<XtreamCategoriesCache> categoriesCache(const QString& cacheFolder)
{
    const QString folder = prepared(cacheFolder, QStringLiteral("categories"));
    if (folder.isEmpty()) return std::make_shared<NoXtreamCategoriesCache>();
    return std::make_shared<FileXtreamCategoriesCache>(folder);
}

std::shared_ptr<OrganizerProfileCache> organizerProfiles(const QString& cacheFolder)
{
    // Shares the "playlists" folder with playlistSnapshots(), so the file names of the two caches
    // must stay distinct.
    const QString folder = prepared(cacheFolder, QStringLiteral("playlists"));
    if (folder.isEmpty()) return std::make_shared<NoOrganizerProfileCache>();
    return std::make_shared<FileOrganizerProfileCache>(folder);
}

std::shared_ptr<MediaInfoCache> mediaInfoCache(const QString& cacheFolder)
{
    const QString folder = prepared(cacheFolder, QStringLiteral("media"));
    if (folder.isEmpty()) return std::make_shared<NoMediaInfoCache>();
    return std::make_shared<FileMediaInfoCache>(folder);
}

} // namespace CacheFactories
