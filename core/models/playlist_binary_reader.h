#pragma once

#include "core/models/playlist.h"

#include <QCoro/QCoroTask>
#include <QIODevice>
#include <QString>

#include <functional>

// Reads a playlist snapshot (version 3 or 4) into a playlist whose catalog is already set.
// Gives nothing, never raises, for any file that is not a whole, sound snapshot: wrong magic or
// version, short trailer, truncated or damaged blocks, counts or positions out of range.
// Usable from any thread; the device must be open, readable and seekable, and is left open.
PlaylistPtr readPlaylistBinarySync(QIODevice& file);

// Told of the entries whose kind is live while the rest of a snapshot is still being decoded,
// on the decoding thread: runs in list order from the first, with how many entries there can
// be at most. They are the live list a catalogue made from the entries holds; the catalogue read
// may say otherwise (whoever is told checks). A read that fails after telling it gives nothing
// all the same.
using LiveChannelsDecoded = std::function<void(qsizetype most, qsizetype from, const QList<ChannelPtr>& run)>;
// readPlaylistBinarySync telling `decoded` of the live channels as they come.
PlaylistPtr readPlaylistBinarySync(QIODevice& file, const LiveChannelsDecoded& decoded);

// Opens the file at `path` and reads it on a worker thread; gives the finished playlist, or
// nothing when the file cannot be opened or read.
QCoro::Task<PlaylistPtr> readPlaylistBinary(QString path);
