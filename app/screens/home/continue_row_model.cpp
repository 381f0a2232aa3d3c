/*
 * Serves a list of continue items to QML as cards, working out their texts and state when a role
 * is read. What belongs to an item is stored here, while selection, detachment and language are
 * asked of the home through the views model. New items therefore either reset the list or, when
 * nothing in them differs, just have their changeable roles read again.
 */
#include "app/screens/home/continue_row_model.h"

#include "app/library/library_row_texts.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/home/home_controller.h"
#include "app/screens/home/home_views_model.h"
#include "core/models/library_keys.h"

namespace {

bool continueRowSameItems(const QList<ContinueItem>& a, const QList<ContinueItem>& b)
{
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        const ContinueItem& x = a.at(i);
        const ContinueItem& y = b.at(i);
        // Entries are compared as pointers, so an equal entry in a new object counts as a change
        // and leads to a reset.
        if (x.entry != y.entry || x.progress != y.progress || x.isNextEpisode != y.isNextEpisode ||
            x.episode != y.episode || x.title != y.title || x.logo != y.logo || x.group != y.group)
            return false;
    }
    return true;
}

} // namespace

ContinueRowModel::ContinueRowModel(HomeViewsModel& views, QObject* parent)
    : QAbstractListModel(parent), views_(views)
{
}

void ContinueRowModel::setItems(QList<ContinueItem> items)
{
    // Skipping the reset keeps the view's delegates alive; the state kept outside the items may
    // still have changed, so those roles are announced.
    if (continueRowSameItems(items, items_)) {
        refreshState();
        return;
    }
    // Taken before the move, after which the old size is gone.
    const bool countChanges = items.size() != items_.size();
    beginResetModel();
    items_ = std::move(items);
    endResetModel();
    if (countChanges) emit countChanged();
}

bool ContinueRowModel::detached(const ContinueItem& item) const
{
    return item.entry && views_.home().isDetached(item.entry.get());
}

void ContinueRowModel::select(int row)
{
    if (row < 0 || row >= items_.size() || views_.home().disposed()) return;
    const ContinueItem& item = items_.at(row);
    // A card without an entry has nothing to select, and a detached one is left alone.
    if (!item.entry || detached(item)) return;
    views_.home().selection().select(item.entry);
}

void ContinueRowModel::refreshState()
{
    // An empty list has no last row: the range below would run from 0 to -1.
    if (items_.isEmpty()) return;
    emit dataChanged(index(0), index(int(items_.size()) - 1),
                     {detailRole, progressRole, remainingRole, nextRole, detachedRole, selectedRole});
}

int ContinueRowModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(items_.size());
}

QVariant ContinueRowModel::data(const QModelIndex& index, int role) const
{
    if (index.row() < 0 || index.row() >= items_.size()) return {};
    const ContinueItem& item = items_.at(index.row());
    const bool away = detached(item);
    // A detached card shows no bar even when it has progress, so its progress reads -1 and its
    // remaining text is empty.
    const bool bar = !away && item.progress.has_value();
    switch (role) {
    case keyRole:
        return item.entry ? contentKey(*item.entry) : QString();
    case titleRole:
    case Qt::DisplayRole:
        return item.title;
    case logoRole:
        return item.logo.value_or(QString());
    case detailRole:
        return continueDetailLine(item, away, views_.home().l10n());
    case progressRole:
        return bar ? item.progress->fraction() : -1.0;
    case remainingRole:
        return bar ? remainingLabel(*item.progress, views_.home().l10n()) : QString();
    case nextRole:
        // The bar comes first: an item that is a next episode but already has progress shows the
        // bar and not this hint.
        return !away && !bar && item.isNextEpisode;
    case detachedRole:
        return away;
    case selectedRole:
        return item.entry && views_.isSelected(*item.entry);
    default:
        return {};
    }
}

QHash<int, QByteArray> ContinueRowModel::roleNames() const
{
    return {{keyRole, "key"},         {titleRole, "title"},         {logoRole, "logo"},
            {detailRole, "detail"},   {progressRole, "progress"},   {remainingRole, "remaining"},
            {nextRole, "next"},       {detachedRole, "detached"},   {selectedRole, "selected"}};
}
