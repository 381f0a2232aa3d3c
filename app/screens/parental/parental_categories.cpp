/*
 * Collects the adult category names of a playlist's three catalogue lists into one set, so a name
 * shared by live, movies and series counts once, then sorts them because a set has no dependable
 * order.
 */
#include "app/screens/parental/parental_categories.h"

#include <QSet>

#include <algorithm>

#include "core/models/playlist.h"
#include "core/organize/adult_label.h"

namespace {

template <typename Categories>
void parentalCollectAdultNames(const Categories& categories, QSet<QString>& names)
{
    // The name is optional, so the null test must come before the dereferences.
    for (const auto& category : categories)
        if (category.name && !category.name->isEmpty() && isAdultLabel(*category.name))
            names.insert(*category.name);
}

} // namespace

QStringList parentalProtectedCategories(const Playlist* playlist)
{
    if (!playlist) return {};
    const Catalog& catalog = playlist->catalog();
    QSet<QString> names;
    parentalCollectAdultNames(catalog.liveCategories, names);
    parentalCollectAdultNames(catalog.movieCategories, names);
    parentalCollectAdultNames(catalog.seriesCategories, names);
    QStringList sorted(names.begin(), names.end());
    // QString's operator< compares UTF-16 code units.
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}
