/*
 * Serves the rows of one history view to QML and forwards taps and removals to the home. Only the
 * entry, its time and its key are kept in the rows; selection, progress and detachment are read
 * from the home on each data call. Views therefore re-read them only after a dataChanged, which
 * setList sends through refreshState when the rows themselves are unchanged. remove and select
 * leave list_ as it is: rows change only through setList.
 */
#include "app/screens/home/home_history_list_model.h"

#include "app/app/app_controller.h"
#include "app/library/library_row_texts.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/home/home_views_model.h"
#include "app/screens/home/home_controller.h"
#include "app/screens/home/home_library.h"

namespace {

bool homeHistorySameRows(const QList<HomeHistoryRow>& a, const QList<HomeHistoryRow>& b)
{
    // Entries are compared by pointer, so a new object for the same channel counts as a changed
    // row and leads to a reset.
    if (a.size() != b.size()) return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a.at(i).entry != b.at(i).entry || a.at(i).time != b.at(i).time) return false;
    return true;
}

} // namespace

HomeHistoryListModel::HomeHistoryListModel(HomeViewsModel& views, QObject* parent)
    : QAbstractListModel(parent), views_(views)
{
}

void HomeHistoryListModel::setList(QList<HomeHistoryRow> list)
{
    // A reset makes views drop their delegates and scroll position, so equal rows only get their
    // changeable roles announced again.
    if (homeHistorySameRows(list, list_)) {
        refreshState();
        return;
    }
    // Compared before list_ is replaced; the signal waits until the reset has ended, so that its
    // listeners read the new count from a consistent model.
    const bool countChanges = list.size() != list_.size();
    beginResetModel();
    list_ = std::move(list);
    ++resets_;
    endResetModel();
    if (countChanges) emit countChanged();
}

void HomeHistoryListModel::remove(int row)
{
    if (row < 0 || row >= list_.size()) return;
    views_.home().homeLibrary().removeFromHistory(list_.at(row).key);
}

void HomeHistoryListModel::select(int row)
{
    if (row < 0 || row >= list_.size() || views_.home().disposed()) return;
    views_.home().selection().select(list_.at(row).entry);
}

void HomeHistoryListModel::refreshState()
{
    // An empty list has no first or last index to build the range from.
    if (list_.isEmpty()) return;
    emit dataChanged(index(0), index(int(list_.size()) - 1),
                     {detachedRole, selectedRole, progressRole, watchedRole, lineRole});
}

int HomeHistoryListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(list_.size());
}

QVariant HomeHistoryListModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1 and ends here too.
    if (index.row() < 0 || index.row() >= list_.size()) return {};
    const HomeHistoryRow& row = list_.at(index.row());
    const Channel& entry = *row.entry;
    switch (role) {
    case nameRole:
    case Qt::DisplayRole:
        return entry.name();
    case logoRole:
        return entry.logo().value_or(QString());
    case kindRole:
        return int(entry.kind());
    case timeRole:
        return row.time;
    case detachedRole:
        return views_.home().isDetached(&entry);
    case selectedRole:
        return views_.isSelected(entry);
    case progressRole: {
        // Checked first, so a detached entry shows no bar even if progress is still saved for it.
        if (views_.home().isDetached(&entry)) return -1.0;
        return progressBarOf(views_.home().progressOf(entry)).value_or(-1.0);
    }
    case watchedRole: {
        const std::optional<WatchProgress> progress = views_.home().progressOf(entry);
        return progress && progress->completed;
    }
    case keyRole:
        return row.key;
    case lineRole: {
        const bool detached = views_.home().isDetached(&entry);
        // Live entries have no progress to tell, so it is not looked up for them.
        const std::optional<WatchProgress> progress =
            detached || entry.kind() == ContentKind::live ? std::nullopt : views_.home().progressOf(entry);
        return historyLine(entry, row.time, views_.home().controller().now(), progress, detached,
                           views_.home().l10n());
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeHistoryListModel::roleNames() const
{
    return {{nameRole, "name"},         {logoRole, "logo"},         {kindRole, "kind"},
            {timeRole, "time"},         {detachedRole, "detached"}, {selectedRole, "selected"},
            {progressRole, "progress"}, {watchedRole, "watched"},   {keyRole, "key"},
            {lineRole, "line"}};
}
