#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>

#include "core/models/playlist.h"

// The older gzip-JSON snapshot ("v": 1) is read once, rewritten as a binary snapshot and
// deleted.

// The playlist of a decoded legacy document with its catalog taken from the document, or
// nothing when it is not a sound version-1 document (missing keys, wrong types, indices out of
// range, text that is not strict UTF-8).
PlaylistPtr playlistFromJson(const QByteArray& jsonText);

// Converts the legacy copy that belongs to the snapshot path; true when the snapshot now
// exists. Synchronous; the asynchronous form runs it on a worker.
bool convertLegacySnapshotSync(const QString& snapshotPath);
QCoro::Task<bool> convertLegacySnapshot(QString snapshotPath);

// Writes the whole playlist as a version-3 snapshot under the path (temporary file, one rename),
// then deletes the legacy copy and the source's copies under other links. True on success.
bool writePlaylistSnapshotSync(const QString& path, const Playlist& playlist);
