#pragma once

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "app/widgets/in_place_list_model.h"

// A short list of plain rows for a QML view (maps, each with a "key" that names it), shown as
// the role `row`. A new list changes the rows where they stand: a row whose key stays keeps the
// item that shows it, and is only told of a change when its fields differ; where keys repeat,
// the list is taken whole.
class KeyedRowsModel : public InPlaceListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows WRITE setRows NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)

public:
    using InPlaceListModel::InPlaceListModel;

    QVariantList rows() const { return rows_; }
    void setRows(const QVariantList& rows);
    int count() const { return int(rows_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void rowsChanged();

private:
    QVariantList rows_;
};
