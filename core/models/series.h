#pragma once

#include "core/models/episode.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

struct Series;
using SeriesPtr = std::shared_ptr<const Series>;

// The episodes of one show, gathered from series entries whose names give the same title.
struct Series {
    QString title;               // title of its first episode in file order
    QList<Episode> episodes;     // by season, then episode number (absent counts as 0)
    QStringList groups;          // distinct groups of its episodes, in order of first appearance
    std::optional<QString> logo; // first logo among its episodes in file order

    // Distinct seasons of the episodes, ascending, episodes without a season left out.
    QList<qint64> seasons() const;

    // The episodes of one season in episode order; an absent season selects the episodes
    // that have none.
    QList<Episode> episodesOf(std::optional<qint64> season) const;
};
