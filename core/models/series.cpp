/*
 * Both queries scan the episode list afresh on each call, so nothing can go stale.
 */
#include "core/models/series.h"

#include <algorithm>

QList<qint64> Series::seasons() const
{
    QList<qint64> result;
    for (const Episode& e : episodes) {
        if (e.season) result.append(*e.season);
    }
    // std::unique drops only neighbouring repeats, so the sort must come first.
    std::sort(result.begin(), result.end());
    result.erase(std::unique(result.begin(), result.end()), result.end());
    return result;
}

QList<Episode> Series::episodesOf(std::optional<qint64> season) const
{
    QList<Episode> result;
    for (const Episode& e : episodes) {
        if (e.season == season) result.append(e);
    }
    return result;
}
