#pragma once

#include <QDateTime>

#include "app/loading/playlist_load_exception.h"

// A refresh of the selected playlist failed and its saved copy is shown instead.
struct ListSyncNotice {
    PlaylistLoadException failure;
    // When the shown copy was saved.
    QDateTime savedAt;
};
