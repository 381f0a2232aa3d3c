#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// A named list of entries or series. The category without a name holds the uncategorized
// items; it exists only when it has items and is always last in its list.
template <typename T> struct Category {
    std::optional<QString> name;
    QList<T> items;
};

// The preferred order of categories: the names listed in `categoryOrder` first, in that
// order (a name listed twice keeps its later place), then the others as they were, the
// uncategorized category (an absent name) last. Gives the positions in `names` in that order;
// an empty `categoryOrder` keeps the order as it is.
QList<qsizetype> preferredCategoryOrder(const QList<std::optional<QString>>& names,
                                        const QStringList& categoryOrder);

// The categories put in the preferred order (see preferredCategoryOrder).
template <typename T>
QList<Category<T>> orderCategories(QList<Category<T>> categories, const QStringList& categoryOrder)
{
    if (categoryOrder.isEmpty()) return categories;
    QList<std::optional<QString>> names;
    names.reserve(categories.size());
    for (const Category<T>& c : categories)
        names.append(c.name);
    QList<Category<T>> ordered;
    ordered.reserve(categories.size());
    for (const qsizetype i : preferredCategoryOrder(names, categoryOrder))
        ordered.append(std::move(categories[i]));
    return ordered;
}
