#include "core/library/continue_watching.h"

QList<ContinueItem> continueWatching(const KeyLookup&, const HiddenTest&, const QList<HistoryItem>&,
                                     const ProgressOfKey&, const SeriesOfEpisode&)
{
    return {};
}
