/*
 * Passes on the source rows whose label contains the search text, and counts the categories of the
 * unfiltered source. A new search is turned into a needle, which every later row test reads, and
 * the role numbers those tests need are looked up by name and cached per source.
 */
#include "app/screens/home/classic/classic_sidebar_filter.h"

#include "core/models/text_rules.h"

ClassicSidebarFilter::ClassicSidebarFilter(QObject* parent) : QSortFilterProxyModel(parent)
{
    // Only announces a change; categoryCount() counts afresh when it is read.
    const auto recount = [this] { emit categoryCountChanged(); };
    connect(this, &QAbstractProxyModel::sourceModelChanged, this, recount);
    connect(this, &QAbstractItemModel::modelReset, this, recount);
    connect(this, &QAbstractItemModel::rowsInserted, this, recount);
    connect(this, &QAbstractItemModel::rowsRemoved, this, recount);
    connect(this, &QAbstractItemModel::dataChanged, this, recount);
}

void ClassicSidebarFilter::setSearch(const QString& search)
{
    if (search == search_) return;
    search_ = search;
    // Must be set before the filter is invalidated, because the row tests compare with the needle
    // and not with the raw search.
    needle_ = lowerCased(search.trimmed());
    invalidateRowsFilter();
    emit searchChanged();
}

const ClassicSidebarFilter::Roles& ClassicSidebarFilter::roles() const
{
    const QAbstractItemModel* source = sourceModel();
    // The QPointer turns null when its model is destroyed, so a new source at the same address is
    // still looked up.
    if (source && source != rolesSource_) {
        const QHash<int, QByteArray> names = source->roleNames();
        roles_ = {names.key("label", -1), names.key("special", -1)};
        rolesSource_ = source;
    }
    return roles_;
}

bool ClassicSidebarFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (sourceRow == 0 || needle_.isEmpty()) return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (index.data(roles().special).toBool()) return true;
    return lowerCased(index.data(roles().label).toString()).contains(needle_);
}

int ClassicSidebarFilter::categoryCount() const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source) return 0;
    const int special = roles().special;
    int count = 0;
    for (int row = 1; row < source->rowCount(); ++row)
        if (!source->index(row, 0).data(special).toBool()) ++count;
    return count;
}

int ClassicSidebarFilter::sourceRow(int row) const
{
    const QModelIndex source = mapToSource(index(row, 0));
    // A row out of range has no valid index to map and ends as -1.
    return source.isValid() ? source.row() : -1;
}
