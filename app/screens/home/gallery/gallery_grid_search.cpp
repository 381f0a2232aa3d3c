/*
 * Searches and sorts a category grid by producing positions into its item list, leaving the list
 * itself untouched. Searching goes through the index when one is given for a channel or show list,
 * and otherwise scans the titles. Sorting reads one key per item up front, with ratings and added
 * times coming through the readers that galleryGridPanelKeys builds, and then orders the positions
 * by those keys.
 */
#include "app/screens/home/gallery/gallery_grid_search.h"

#include <algorithm>
#include <numeric>
#include <vector>

#include "core/lists/channel_index.h"
#include "core/lists/search_capped.h"
#include "core/lists/title_matcher.h"
#include "core/lists/xtream_categories.h"
#include "core/models/text_rules.h"

SearchResult<qsizetype> galleryGridSearch(const GalleryItems& items, const ChannelIndex* index,
                                          QStringView query)
{
    if (index) {
        if (const QList<ChannelPtr>* channels = items.channelList())
            return index->searchPositions(*channels, query);
        if (const QList<SeriesPtr>* shows = items.showList()) return index->searchPositions(*shows, query);
    }
    SearchResult<qsizetype> result;
    TitleMatcher matcher(query);
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (!matcher.matches(items.titleAt(i))) continue;
        // The cap is tested only once a further title has matched, so exactly searchResultCap
        // matches are not reported as capped.
        if (result.items.size() == searchResultCap) {
            result.capped = true;
            break;
        }
        result.items.append(i);
    }
    // The callback's j counts within the results, so it goes through result.items to reach the
    // list position.
    search_detail::promoteNumber(result.items, query,
                                 [&](qsizetype j) { return lowerCased(items.titleAt(result.items[j])); });
    return result;
}

GalleryGridKeys galleryGridPanelKeys(std::function<const XtreamCategories*()> panel)
{
    // Both readers keep their own copy of panel and call it on every read, so they follow whatever
    // categories it gives at that moment; a null result means no value. An entry with a channel
    // has a value only when it is a movie, while one without a channel is looked up as a series by
    // its title.
    GalleryGridKeys keys;
    keys.rating = [panel](const GalleryItems& list, qsizetype p) -> std::optional<double> {
        const XtreamCategories* categories = panel();
        if (!categories) return std::nullopt;
        if (const ChannelPtr entry = list.channelAt(p))
            return entry->kind() == ContentKind::movie ? categories->ratingOf(*entry) : std::nullopt;
        return categories->ratingOfSeries(list.titleAt(p));
    };
    keys.added = [panel](const GalleryItems& list, qsizetype p) -> std::optional<qint64> {
        const XtreamCategories* categories = panel();
        if (!categories) return std::nullopt;
        if (const ChannelPtr entry = list.channelAt(p))
            return entry->kind() == ContentKind::movie ? categories->addedOf(*entry) : std::nullopt;
        return categories->addedOfSeries(list.titleAt(p));
    };
    return keys;
}

namespace {

template <typename Key, typename Less>
QList<qsizetype> galleryGridOrderBy(const GalleryItems& list, const std::vector<Key>& keys, Less less)
{
    QList<qsizetype> order(list.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    // Stability keeps items with equal keys in list order in both directions, so descending is not
    // simply ascending reversed: the titles "b", "A", "a" give 1, 2, 0 ascending and 0, 1, 2
    // descending.
    std::stable_sort(order.begin(), order.end(),
                     [&](qsizetype a, qsizetype b) { return less(keys[a], keys[b]); });
    return order;
}

template <typename Key, typename Read> std::vector<Key> galleryGridKeysOf(const GalleryItems& list, Read read)
{
    // Keys are read once per position, so the sort compares ready values instead of calling the
    // reader for every comparison.
    std::vector<Key> keys;
    keys.reserve(size_t(list.size()));
    for (qsizetype p = 0; p < list.size(); ++p)
        keys.push_back(read(p));
    return keys;
}

} // namespace

std::optional<QList<qsizetype>> galleryGridSorted(const GalleryItems& list, GalleryGridSort sort,
                                                  const GalleryGridKeys& keys)
{
    switch (sort) {
    case GalleryGridSort::original:
        // No value tells the caller to keep the list's own order, without building a permutation.
        return std::nullopt;
    case GalleryGridSort::nameAsc:
    case GalleryGridSort::nameDesc: {
        // Code unit by code unit, no collation.
        const auto names =
            galleryGridKeysOf<QString>(list, [&](qsizetype p) { return lowerCased(list.titleAt(p)); });
        if (sort == GalleryGridSort::nameAsc)
            return galleryGridOrderBy(list, names, [](const QString& a, const QString& b) { return a < b; });
        return galleryGridOrderBy(list, names, [](const QString& a, const QString& b) { return b < a; });
    }
    case GalleryGridSort::recent: {
        // A missing time, or a missing reader, counts as 0 and so lands after every positive time.
        const auto added = galleryGridKeysOf<qint64>(
            list, [&](qsizetype p) { return keys.added ? keys.added(list, p).value_or(0) : 0; });
        return galleryGridOrderBy(list, added, [](qint64 a, qint64 b) { return a > b; });
    }
    case GalleryGridSort::rating: {
        // Unrated items count as 0.0 and tie with those rated zero: ratings 7.5, none, 8.1 give
        // the order 2, 0, 1.
        const auto ratings = galleryGridKeysOf<double>(
            list, [&](qsizetype p) { return keys.rating ? keys.rating(list, p).value_or(0.0) : 0.0; });
        return galleryGridOrderBy(list, ratings, [](double a, double b) { return a > b; });
    }
    }
    return std::nullopt;
}
