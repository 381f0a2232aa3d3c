#pragma once

#include "core/models/catalog.h"
#include "core/models/channel.h"

#include <QStringView>

#include <vector>

// Calls `visit` for the live entries, then the movies, then the episodes of every series, in
// order, until it returns false. The order in which the index looks entries up.
template <typename Visit> void forEachCatalogEntry(const Catalog& catalog, Visit&& visit)
{
    // A walk over big lists is bound by memory: fetch entries a little ahead.
    auto walk = [&](qsizetype count, auto entryAt) {
        for (qsizetype i = 0; i < count; ++i) {
            if (i + 16 < count) __builtin_prefetch(entryAt(i + 16).get());
            if (!visit(entryAt(i))) return false;
        }
        return true;
    };
    if (!walk(catalog.live.size(), [&](qsizetype i) -> const ChannelPtr& { return catalog.live[i]; })) return;
    if (!walk(catalog.movies.size(), [&](qsizetype i) -> const ChannelPtr& { return catalog.movies[i]; }))
        return;
    for (const SeriesPtr& series : catalog.series) {
        const QList<Episode>& episodes = series->episodes;
        if (!walk(episodes.size(), [&](qsizetype i) -> const ChannelPtr& { return episodes[i].channel; }))
            return;
    }
}

// Every entry of a catalog by its library key (contentKey), kept compact for big playlists: a
// hash of each key with its entry, sorted, instead of a map holding every key's text. A hit is
// confirmed against the entry's own key, so a hash collision never gives a wrong entry.
class ContentKeyTable {
public:
    ContentKeyTable() = default;

    // Slow: computes every entry's key. Meant for a worker thread.
    static ContentKeyTable build(const Catalog& catalog);

    // The first entry, in catalog order, whose key equals `key`; null when there is none.
    ChannelPtr find(QStringView key) const;

private:
    struct Slot {
        size_t hash;
        ChannelPtr entry;
    };
    std::vector<Slot> m_slots; // by hash, entries of one hash in catalog order
    size_t m_seed = 0;
};
