/*
 * Replaces a list of QML maps while rows whose keys stay keep their place in the view. setRows
 * compares the keys of both lists, replays the resulting steps on the stored rows, then copies in
 * the new values and reports the kept rows that differ. Without steps it resets the model.
 */
#include "app/widgets/keyed_rows_model.h"

#include <QStringList>
#include <QVariantMap>

namespace {

constexpr int keyedRowRole = Qt::UserRole + 1;

// A row without a key counts as an empty string, so two such rows have equal keys.
QStringList keyedRowKeys(const QVariantList& rows)
{
    QStringList keys;
    keys.reserve(rows.size());
    for (const QVariant& row : rows)
        keys.append(row.toMap().value(QStringLiteral("key")).toString());
    return keys;
}

} // namespace

void KeyedRowsModel::setRows(const QVariantList& rows)
{
    if (rows == rows_) return;
    const std::optional<QList<ListChange>> steps = listChanges(keyedRowKeys(rows_), keyedRowKeys(rows));
    if (!steps) {
        beginResetModel();
        rows_ = rows;
        endResetModel();
        emit rowsChanged();
        return;
    }
    // Kept for the comparison below, since the steps change rows_ itself.
    const QVariantList before = rows_;
    QList<qsizetype> from(rows_.size());
    for (qsizetype i = 0; i < from.size(); ++i) from[i] = i;
    // Where each row of the new list stood, -1 for one that came: only the others can be unchanged.
    applyListChanges(*steps, [&](const ListChange& step) {
        applyListChange(rows_, step, rows);
        // Takes the same steps as the rows: going from keys a, b to c, b leaves -1, 1.
        applyListChange(from, step, QList<qsizetype>(rows.size(), -1));
    });
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const bool same = from.at(i) >= 0 && before.at(from.at(i)) == rows.at(i);
        rows_[i] = rows.at(i);
        if (!same) emit dataChanged(index(int(i)), index(int(i)), {keyedRowRole});
    }
    emit rowsChanged();
}

int KeyedRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant KeyedRowsModel::data(const QModelIndex& index, int role) const
{
    if (role != keyedRowRole || index.row() < 0 || index.row() >= rows_.size()) return {};
    return rows_.at(index.row());
}

QHash<int, QByteArray> KeyedRowsModel::roleNames() const
{
    return {{keyedRowRole, "row"}};
}
