#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

class XtreamCategories;

// Rewrites the snapshot at `path` with every entry under its panel category, entry by entry,
// without holding the playlist in memory twice. Nothing is written when the snapshot cannot be
// read or holds another number of entries than `expectedCount` (the playlist in memory). True
// when the rewritten snapshot is in place; on failure the old snapshot stays and the temporary
// file is gone. Synchronous: meant for a worker thread.
bool recategorizeSnapshotSync(const QString& path, const XtreamCategories& categories, qint64 expectedCount,
                              const QStringList& epgUrls, const QMap<QString, QString>& attributes,
                              const QStringList& categoryOrder, qint64 omitted);
