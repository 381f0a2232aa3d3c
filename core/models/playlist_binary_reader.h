#pragma once

#include "core/models/playlist.h"

#include <QCoro/QCoroTask>
#include <QIODevice>
#include <QString>

// Reads a playlist snapshot (version 3 or 4) into a playlist whose catalog is already set.
// Gives nothing, never raises, for any file that is not a whole, sound snapshot: wrong magic or
// version, short trailer, truncated or damaged blocks, counts or positions out of range.
// Usable from any thread; the device must be open, readable and seekable, and is left open.
PlaylistPtr readPlaylistBinarySync(QIODevice& file);

// Opens the file at `path` and reads it on a worker thread; gives the finished playlist, or
// nothing when the file cannot be opened or read.
QCoro::Task<PlaylistPtr> readPlaylistBinary(QString path);
