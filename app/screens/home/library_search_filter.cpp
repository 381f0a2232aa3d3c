/*
 * Filters a list by a search text on a role chosen by name. Both setters and a change of source
 * model lead to apply(), which sets role and pattern again, while the proxy's own row signals keep
 * the count current.
 */
#include "app/screens/home/library_search_filter.h"

LibrarySearchFilter::LibrarySearchFilter(QObject* parent) : QSortFilterProxyModel(parent)
{
    setFilterCaseSensitivity(Qt::CaseInsensitive);
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(this, signal, this, &LibrarySearchFilter::countChanged);
    connect(this, &QAbstractItemModel::modelReset, this, &LibrarySearchFilter::countChanged);
    connect(this, &QAbstractItemModel::layoutChanged, this, &LibrarySearchFilter::countChanged);
    // The role is found by name once the list is there.
    connect(this, &QAbstractProxyModel::sourceModelChanged, this, &LibrarySearchFilter::apply);
}

void LibrarySearchFilter::setSearch(const QString& search)
{
    if (search_ == search) return;
    search_ = search;
    apply();
    emit searchChanged();
}

void LibrarySearchFilter::setRoleName(const QString& name)
{
    if (roleName_ == name) return;
    roleName_ = name;
    apply();
    emit searchChanged();
}

void LibrarySearchFilter::apply()
{
    // An unknown name falls back to the display role; without a source the role stays as it was.
    if (QAbstractItemModel* source = sourceModel())
        setFilterRole(source->roleNames().key(roleName_.toUtf8(), Qt::DisplayRole));
    // A fixed string, so typed characters such as "(" or "*" are matched literally.
    setFilterFixedString(search_.trimmed());
    emit countChanged();
}

int LibrarySearchFilter::sourceRow(int row) const
{
    const QModelIndex found = mapToSource(index(row, 0));
    return found.isValid() ? found.row() : -1;
}
