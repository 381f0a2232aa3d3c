#pragma once

#include <QString>

// The one source of the names of our temporary files: every writer of ours puts a new file's
// bytes under temporaryPathFor(target) before renaming it over the target, and the start-up
// sweep deletes what killed writers left by isTemporaryFileName, so no writer can leave files
// the sweep does not know.

// "<target>.<24 lower-case hex digits>.tmp" beside the target: of its own for each writer, so
// two writers of one target never share a file.
QString temporaryPathFor(const QString& target);

// A file name that temporaryPathFor gives, or one of the fixed "<name>.tmp" that older versions
// wrote (the stores, snapshots and the categories and organizer caches).
bool isTemporaryFileName(const QString& fileName);
