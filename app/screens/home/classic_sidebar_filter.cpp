/*
 * A proxy that narrows its source by a search text while the category count keeps to the whole
 * source. The setter derives a trimmed, lower-case needle and has the rows tested again; both the
 * row test and the count ask the source for its role numbers by name on each use.
 */
#include "app/screens/home/classic_sidebar_filter.h"

ClassicSidebarFilter::ClassicSidebarFilter(QObject* parent) : QSortFilterProxyModel(parent)
{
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
    // " News " and "news" give the same needle, while search_ keeps the text as it was set, so the
    // property reads back unchanged.
    needle_ = search.trimmed().toLower();
    invalidateRowsFilter();
    emit searchChanged();
}

// Scans the source's role names for the number behind a name; -1 stands for no source or no such
// name.
int ClassicSidebarFilter::role(const char* name) const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source) return -1;
    const QHash<int, QByteArray> names = source->roleNames();
    for (auto it = names.cbegin(); it != names.cend(); ++it)
        if (it.value() == name) return it.key();
    return -1;
}

bool ClassicSidebarFilter::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    // Row 0 passes before its data is read, and a search of blanks alone filters nothing.
    if (sourceRow == 0 || needle_.isEmpty()) return true;
    const QModelIndex index = sourceModel()->index(sourceRow, 0, sourceParent);
    if (index.data(role("special")).toBool()) return true;
    return index.data(role("label")).toString().toLower().contains(needle_);
}

int ClassicSidebarFilter::categoryCount() const
{
    const QAbstractItemModel* source = sourceModel();
    if (!source) return 0;
    const int special = role("special");
    int count = 0;
    // Starts at 1 because the first entry is not a category: five rows with one special among the
    // last four count as 3.
    for (int row = 1; row < source->rowCount(); ++row)
        if (!source->index(row, 0).data(special).toBool()) ++count;
    return count;
}

int ClassicSidebarFilter::sourceRow(int row) const
{
    const QModelIndex source = mapToSource(index(row, 0));
    return source.isValid() ? source.row() : -1;
}
