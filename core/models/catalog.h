#pragma once

#include "core/models/category.h"
#include "core/models/channel.h"
#include "core/models/series.h"

#include <QList>
#include <QStringList>

#include <memory>

using ChannelCategory = Category<ChannelPtr>;
using SeriesCategory = Category<SeriesPtr>;

// A playlist split into live channels, movies and series, each kind with its categories.
struct Catalog {
    QList<ChannelPtr> live; // in file order
    QList<ChannelCategory> liveCategories;
    QList<ChannelPtr> movies; // in file order
    QList<ChannelCategory> movieCategories;
    QList<SeriesPtr> series;                // in order of their first episode in the file
    QList<SeriesCategory> seriesCategories; // a series with several groups is in each of them

    // One pass over the entries; categories come in order of first appearance, then put in
    // `categoryOrder` (see orderCategories).
    static Catalog fromChannels(const QList<ChannelPtr>& channels, const QStringList& categoryOrder);
};
