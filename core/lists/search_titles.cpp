/*
 * Fills the title buffer and picks the query pair a search scans for first; a poor pick costs
 * speed, not matches.
 */
#include "core/lists/search_titles.h"

qsizetype SearchTitles::anchorOf(QStringView query) const
{
    auto count = [&](qsizetype i) { return quint64(m_counts[query[i].unicode() % kCountBuckets]); };
    if (query.size() < 2) return 0;
    // A character 0 in the query would end the pair: never take it as the second.
    qsizetype anchor = 0;
    quint64 best = UINT64_MAX;
    for (qsizetype i = 0; i + 1 < query.size(); ++i) {
        if (query[i + 1].unicode() == 0) continue;
        // Counts share buckets, so this only estimates rarity; 64 bits keep the product from
        // overflowing.
        const quint64 together = count(i) * count(i + 1);
        if (together < best) {
            best = together;
            anchor = i;
        }
    }
    return anchor;
}

void SearchTitles::appendLowerCased(QStringView title)
{
    const qsizetype at = m_text.size();
    m_text.resize(at + title.size());
    if (!search_detail::lowerCasedUnits(title, reinterpret_cast<char16_t*>(m_text.data()) + at)) {
        // Drops what the failed attempt wrote, so m_text ends with this title once.
        m_text.truncate(at);
        m_text.append(lowerCased(title));
    }
}
