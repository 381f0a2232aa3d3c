#include "core/library/up_next.h"

UpNext upNextAfterMovie(const QList<ChannelPtr>&, const ChannelPtr&, const QList<ChannelPtr>&, const QSet<QString>&)
{
    return {};
}

UpNext upNextAfterEpisode(const SeriesPtr&, const ChannelPtr&, const QList<SeriesPtr>&, const QSet<QString>&)
{
    return {};
}
