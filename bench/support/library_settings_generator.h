#pragma once

#include <QString>
#include <QStringList>

#include "app/stores/key_value_store.h"

// The library of a heavy user, per playlist source: every progress key with a value (the last
// tenth completed), the history's keys newest first, and the favorite keys.
struct LibraryBenchSource {
    QString id;
    QStringList progressKeys;
    QStringList historyKeys;
    QStringList favoriteKeys;
};

// Writes "library_favorites", "library_history" and "library_progress" for those sources.
void storeLibrarySettings(KeyValueStore& store, const QList<LibraryBenchSource>& sources);
// A source with `progress` movie keys, `history` of them played and `favorites` starred.
LibraryBenchSource generatedLibrarySource(const QString& id, int progress, int history, int favorites);
