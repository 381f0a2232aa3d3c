#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <optional>

class QFile;

// Files of the program's data, config and cache folders hold provider credentials (stream
// links carry the user name and password), so every file of ours is created readable and
// writable by its owner only (0600) and every folder of ours is 0700, temporary files included.
// All writers go through the helpers below. They block: call them on a worker thread. Failures
// throw IoError unless said otherwise.

// Creates the folder with its missing parents, each made 0700. An existing folder owned by this
// user is narrowed to 0700 (folders that others own, such as a shared parent, are left alone).
void makePrivateFolder(const QString& path);
// The same, false instead of a failure.
bool tryMakePrivateFolder(const QString& path);

// Opens the file for writing (creating it 0600 when missing; an existing one of ours is narrowed
// to 0600). False on failure, with the reason in the file's errorString().
bool openPrivateFile(QFile& file, QIODevice::OpenMode mode);

// Narrows an existing file or folder owned by this user to 0600 (files) or 0700 (folders).
// Nothing happens for a missing path or one owned by someone else; never fails.
void narrowToOwner(const QString& path);

// Flushes the open file's bytes to disk (fsync); false on failure.
bool syncFile(QFile& file);

// Asks the system to start writing an open file's bytes from `from` (up to `length`, already
// flushed to it) to disk, so a later syncFile of a big file waits only for the rest. A hint: it
// never fails, but may wait while the disk's queue is full.
void startWriteback(int descriptor, qint64 from, qint64 length);

// Flushes a folder's entries (a rename just made in it) to disk; false on failure.
bool syncFolder(const QString& path);

// Creates the file's folder (private, with its missing parents), writes the bytes to a temporary
// file beside it (temporaryPathFor), flushes them to disk, renames that file over the target and flushes the
// folder, so the target holds either the old or the new content, also after a power loss.
void writeWholeFile(const QString& path, const QByteArray& bytes);

// The file's bytes, or none when it does not exist.
std::optional<QByteArray> readWholeFile(const QString& path);

// Renames a file over another in one step, replacing it, and flushes the target's folder: every
// writer puts its files in place through this (or writeWholeFile).
void replaceFile(const QString& from, const QString& to);
