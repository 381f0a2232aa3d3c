#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Whole-file input and output for small files read and replaced at once. Both block: call them
// on a worker thread. Failures throw IoError.

// Creates the file's folder with its missing parents, writes the bytes to the path with ".tmp"
// appended, flushes them to disk and renames that file over the target, which therefore never
// holds a partly written content.
void writeWholeFile(const QString& path, const QByteArray& bytes);

// The file's bytes, or none when it does not exist.
std::optional<QByteArray> readWholeFile(const QString& path);

// Renames a file over another in one step, replacing it.
void replaceFile(const QString& from, const QString& to);

// Creates a folder with its missing parents.
void makeFolder(const QString& path);
