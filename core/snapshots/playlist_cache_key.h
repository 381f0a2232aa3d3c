#pragma once

#include <QString>

class PlaylistSource;

// First 12 lower-case hex digits of the SHA-1 of the source's playlist URI text. Two sources
// with the same digest are the same playlist.
QString playlistUrlDigest(const PlaylistSource& source);

// Safe source id, "_", then the URL digest: names the source's snapshot file.
QString playlistCacheKey(const PlaylistSource& source);
