#pragma once

#include <QString>

#include <memory>
#include <mutex>

// Names and housekeeping of the files in the snapshot folder:
//   playlist_<safe id>_<12 hex digits>.vlist        the snapshot
//   playlist_<safe id>_<12 hex digits>.json.gz      its legacy copy
//   playlist_<safe id>_<12 hex digits>.vlist.<random>.tmp   a snapshot being written
namespace snapshot_files {

QString fileNameForKey(const QString& cacheKey);

// The legacy copy that belongs to a snapshot path (".vlist" replaced by ".json.gz").
QString legacyPathOf(const QString& snapshotPath);

// A temporary path of its own for one writer of the snapshot path; still ends in ".tmp".
QString uniqueTemporaryPath(const QString& snapshotPath);

// True when the file name has the exact shape of a snapshot's temporary file (of any source).
bool isTemporaryName(const QString& fileName);

// True when the file name is one of the source's snapshot files (any digest, any of the kinds
// above). Matches the whole shape, so the source "a" never claims the files of "a_b".
bool belongsToSource(const QString& fileName, const QString& sourceId);

// After a snapshot was put in place: deletes the same source's snapshots and legacy copies
// under other digests. Temporary files of other writers are left alone. Failures are ignored.
void deleteOtherCopies(const QString& snapshotPath);

// Moves `source` over `target` in one step; an existing target is replaced atomically.
bool replaceFile(const QString& source, const QString& target);

// Writers of one snapshot path take this lock for their whole life, so a categories rewrite
// and a download never replace each other's work halfway.
using PathLock = std::unique_lock<std::mutex>;
PathLock lockPath(const QString& snapshotPath);

} // namespace snapshot_files

// Name of an error's type for console lines (never its message, which may hold paths).
QString errorTypeName(const std::exception& error);
