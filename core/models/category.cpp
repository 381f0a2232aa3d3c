#include "core/models/category.h"

#include <QHash>

#include <algorithm>
#include <numeric>

QList<qsizetype> preferredCategoryOrder(const QList<std::optional<QString>>& names,
                                        const QStringList& categoryOrder)
{
    QList<qsizetype> order(names.size());
    std::iota(order.begin(), order.end(), qsizetype(0));
    if (categoryOrder.isEmpty()) return order;

    QHash<QString, qsizetype> position;
    position.reserve(categoryOrder.size());
    for (qsizetype i = 0; i < categoryOrder.size(); ++i)
        position.insert(categoryOrder[i], i);

    // Ranks: listed names by their position, then unlisted names, then the uncategorized one;
    // a stable sort keeps the given order among equal ranks.
    const qsizetype unlisted = categoryOrder.size();
    QList<qsizetype> rank(names.size());
    for (qsizetype i = 0; i < names.size(); ++i) {
        if (!names[i]) {
            rank[i] = unlisted + 1;
        } else {
            const auto it = position.constFind(*names[i]);
            rank[i] = it == position.cend() ? unlisted : *it;
        }
    }
    std::stable_sort(order.begin(), order.end(), [&](qsizetype a, qsizetype b) { return rank[a] < rank[b]; });
    return order;
}
