/*
 * Wraps each list step in Qt's matching begin and end calls, so views follow the rows one step at
 * a time. The callback between them must make exactly that step, because the next step's indexes
 * refer to the list it leaves.
 */
#include "app/widgets/in_place_list_model.h"

void InPlaceListModel::applyListChanges(const QList<ListChange>& steps,
                                        const std::function<void(const ListChange&)>& change)
{
    for (const ListChange& step : steps) {
        switch (step.kind) {
        case ListChange::Kind::remove:
            // Both ends are included: one row has first equal to last.
            beginRemoveRows({}, int(step.first), int(step.last));
            change(step);
            endRemoveRows();
            break;
        case ListChange::Kind::move:
            // Qt's destination is the row the moved one goes before, in the list as it stands.
            beginMoveRows({}, int(step.first), int(step.first), {}, int(step.to));
            change(step);
            endMoveRows();
            break;
        case ListChange::Kind::insert:
            beginInsertRows({}, int(step.first), int(step.last));
            change(step);
            endInsertRows();
            break;
        }
    }
}
