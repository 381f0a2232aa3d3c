#pragma once

#include <QList>
#include <QStringView>

#include <functional>
#include <optional>

#include "app/screens/home/gallery/gallery_item.h"
#include "core/lists/search_result.h"

class ChannelIndex;
class XtreamCategories;

// The orders of a category grid, in the order of its sort menu.
enum class GalleryGridSort { original, nameAsc, nameDesc, recent, rating };

// The positions of `items` whose lower-cased title contains `query` (trimmed and lower-cased,
// not empty), in list order, at most searchResultCap, the title ending in the query's number
// first. A view's own list is searched over the index's lowered titles; no item is built.
SearchResult<qsizetype> galleryGridSearch(const GalleryItems& items, const ChannelIndex* index,
                                          QStringView query);

// What the recent and rating orders read per position, without building the item.
struct GalleryGridKeys {
    std::function<std::optional<double>(const GalleryItems&, qsizetype)> rating;
    std::function<std::optional<qint64>(const GalleryItems&, qsizetype)> added;
};
// The panel's ratings and added dates of movies and series (live channels have none), from the
// categories `panel` answers when asked (none: no panel data).
GalleryGridKeys galleryGridPanelKeys(std::function<const XtreamCategories*()> panel);

// The positions of `list` in the chosen order: none for the list order (the list as it is).
// Keys are worked out once per sort; equal keys keep list order. An item without an added date
// or a rating counts as 0.
std::optional<QList<qsizetype>> galleryGridSorted(const GalleryItems& list, GalleryGridSort sort,
                                                  const GalleryGridKeys& keys);
