#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "core/util/list_changes.h"

// A list model that turns its rows into others where they stand (see listChanges): the rows
// that stay keep the items that show them, where a reset would make every one again.
class InPlaceListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ANONYMOUS

public:
    using QAbstractListModel::QAbstractListModel;

protected:
    // Announces each step around `change`, which makes it in the model's own lists.
    void applyListChanges(const QList<ListChange>& steps,
                          const std::function<void(const ListChange&)>& change);
    // Announces each step while making it in `rows`, which ends as `after`.
    template <typename T>
    void applyListChangesTo(QList<T>& rows, const QList<ListChange>& steps, const QList<T>& after)
    {
        qsizetype left = steps.size();
        applyListChanges(steps, [&](const ListChange& step) {
            // The last step leaves the new rows, taken whole: a big list is not copied to be cut.
            if (--left == 0)
                rows = after;
            else
                applyListChange(rows, step, after);
        });
    }
};
