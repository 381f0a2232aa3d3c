#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <optional>

// A named list of entries or series. The category without a name holds the uncategorized
// items; it exists only when it has items and is always last in its list.
template <typename T> struct Category {
    std::optional<QString> name;
    QList<T> items;
};

// Puts categories in the preferred order: the names listed in `categoryOrder` first, in that
// order (a name listed twice keeps its later place), then the others as they were, the
// uncategorized category last. An empty order leaves the list as it is.
template <typename T>
QList<Category<T>> orderCategories(QList<Category<T>> categories, const QStringList& categoryOrder)
{
    if (categoryOrder.isEmpty()) return categories;
    QHash<QString, qsizetype> position;
    position.reserve(categoryOrder.size());
    for (qsizetype i = 0; i < categoryOrder.size(); ++i)
        position.insert(categoryOrder[i], i);

    // Ranks: listed names by their position, then unlisted names, then the uncategorized one;
    // a stable sort keeps the built order among equal ranks.
    const qsizetype unlisted = categoryOrder.size();
    auto rank = [&](const Category<T>& c) -> qsizetype {
        if (!c.name) return unlisted + 1;
        const auto it = position.constFind(*c.name);
        return it == position.cend() ? unlisted : *it;
    };
    QList<std::pair<qsizetype, qsizetype>> keyed; // (rank, built index)
    keyed.reserve(categories.size());
    for (qsizetype i = 0; i < categories.size(); ++i)
        keyed.append({rank(categories[i]), i});
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });

    QList<Category<T>> ordered;
    ordered.reserve(categories.size());
    for (const auto& k : keyed)
        ordered.append(std::move(categories[k.second]));
    return ordered;
}
