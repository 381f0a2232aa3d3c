/*
 * Fails every load through its task.
 */
#include "app/loading/playlist_loader.h"

QCoro::Task<PlaylistPtr> NoPlaylistLoader::load(PlaylistSourcePtr, ProgressCallback, std::optional<QString>,
                                                std::optional<XtreamCategories>)
{
    throw PlaylistLoadException(PlaylistLoadFailure::network);
    // Not reached, but it makes this a coroutine, so the exception surfaces when the task is
    // awaited.
    co_return PlaylistPtr{};
}
