#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>

// The folders the program writes, where killed writers leave temporary files behind.
struct SweptFolders {
    // Wholly ours and swept with everything under them: the cache folder.
    QStringList trees;
    // Swept without their subfolders: the data and support folders (the downloads folder in the
    // support folder holds the user's films) and the converter's folder.
    QStringList folders;
};

// Temporary files untouched for this long belong to no running writer.
inline constexpr std::chrono::hours orphanAge{1};

// Run once at start-up; the walk runs on a worker thread. Deletes the temporary files of our own
// writers (isTemporaryFileName, nothing else) last changed an hour or more before `now`, and
// narrows the folders and the snapshot and categories files found there to their owner.
// Gives how many files were deleted; failures are skipped.
QCoro::Task<int> sweepOrphanFiles(SweptFolders folders, QDateTime now = QDateTime::currentDateTimeUtc());
