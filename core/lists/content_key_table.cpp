/*
 * Builds a sorted table of key hashes from a catalog and looks entries up in it by binary search.
 * Both sides must hash with the table's own seed, or no lookup would land on its slot.
 */
#include "core/lists/content_key_table.h"

#include "core/models/library_keys.h"

#include <QHashFunctions>

#include <algorithm>

ContentKeyTable ContentKeyTable::build(const Catalog& catalog)
{
    ContentKeyTable table;
    // A per-process seed: a playlist cannot be made to pile its keys onto one hash.
    table.m_seed = QHashSeed::globalSeed();
    qsizetype episodes = 0;
    for (const SeriesPtr& series : catalog.series)
        episodes += series->episodes.size();
    table.m_slots.reserve(size_t(catalog.live.size() + catalog.movies.size() + episodes));
    forEachCatalogEntry(catalog, [&](const ChannelPtr& entry) {
        table.m_slots.push_back({qHash(QStringView(contentKey(*entry)), table.m_seed), entry});
        return true;
    });
    // The sort must be stable: find() takes the first match among equal hashes, which is then the
    // earliest in the catalog.
    std::stable_sort(table.m_slots.begin(), table.m_slots.end(),
                     [](const Slot& a, const Slot& b) { return a.hash < b.hash; });
    return table;
}

ChannelPtr ContentKeyTable::find(QStringView key) const
{
    const size_t hash = qHash(key, m_seed);
    auto it = std::lower_bound(m_slots.begin(), m_slots.end(), hash,
                               [](const Slot& slot, size_t h) { return slot.hash < h; });
    // Different keys may share a hash, so the whole run of equal hashes is tried.
    for (; it != m_slots.end() && it->hash == hash; ++it) {
        if (contentKey(*it->entry) == key) return it->entry;
    }
    return nullptr;
}
