#pragma once

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <chrono>

// The folders whose writers leave temporary files behind when the program is killed mid-write.
struct SweptFolders {
    // The playlist snapshots ("playlists" in the cache folder).
    QString snapshots;
    // The panel categories cache ("categories" in the cache folder).
    QString categories;
    // The folders of "store.json", "preferences.json" and "secrets.bin".
    QStringList stores;
};

// Temporary files untouched for this long belong to no running writer.
inline constexpr std::chrono::hours orphanAge{1};

// Run once at start-up; the walk runs on a worker thread. Deletes the temporary files of our own
// writers (matched on their exact name shapes, nothing else) last changed an hour or more before
// `now`, and narrows the folders and the snapshot and cache files found there to their owner.
// Gives how many files were deleted; failures are skipped.
QCoro::Task<int> sweepOrphanFiles(SweptFolders folders, QDateTime now = QDateTime::currentDateTimeUtc());
