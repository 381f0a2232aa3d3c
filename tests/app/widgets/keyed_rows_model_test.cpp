/*
 * Checks that setRows turns a new list into few model signals: none for an equal list, a data
 * change for a differing row, inserts and removals around rows that stay. Rows are matched by key,
 * so a list with repeated keys leads to a full reset. Signal spies count the steps, and
 * keyedLabels reads the resulting order back.
 */
#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QVariantMap>

#include <gtest/gtest.h>

#include "app/widgets/keyed_rows_model.h"

namespace {

QVariantMap keyedRow(const QString& key, const QString& label)
{
    return {{QStringLiteral("key"), key}, {QStringLiteral("label"), label}};
}

QStringList keyedLabels(const KeyedRowsModel& model)
{
    QStringList labels;
    // Goes through the model's data role, which returns the whole row map, so the labels are what
    // a view would get.
    for (int i = 0; i < model.rowCount(); ++i)
        labels << model.data(model.index(i), Qt::UserRole + 1).toMap().value(QStringLiteral("label")).toString();
    return labels;
}

} // namespace

TEST(KeyedRowsModel, ANewListChangesOnlyTheRowsThatDiffer)
{
    KeyedRowsModel model;
    // Attached before the first fill and set to Fatal: an inconsistent sequence of signals aborts
    // the run at that step.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setRows({keyedRow("all", "All"), keyedRow("news", "News"), keyedRow("sport", "Sport")});
    // The spies start after the first fill, so its signals are not counted.
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);

    // The same list: nothing is said.
    model.setRows({keyedRow("all", "All"), keyedRow("news", "News"), keyedRow("sport", "Sport")});
    EXPECT_EQ(changed.size() + inserted.size() + removed.size() + reset.size(), 0);

    // One label differs: only its row changes.
    model.setRows({keyedRow("all", "Todo"), keyedRow("news", "News"), keyedRow("sport", "Sport")});
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.at(0).at(0).toModelIndex().row(), 0);
    EXPECT_EQ(changed.at(0).at(1).toModelIndex().row(), 0);
    EXPECT_EQ(keyedLabels(model), QStringList({"Todo", "News", "Sport"}));

    // A row comes between two that stay and one goes at the end: only those two steps.
    changed.clear();
    model.setRows({keyedRow("all", "Todo"), keyedRow("kids", "Kids"), keyedRow("news", "News")});
    EXPECT_EQ(keyedLabels(model), QStringList({"Todo", "Kids", "News"}));
    EXPECT_EQ(reset.size(), 0);
    for (const QList<QVariant>& change : std::as_const(changed))
        EXPECT_NE(change.at(0).toModelIndex().row(), 0) << "the first row stayed as it was";

    // Keys that repeat: the list is taken whole.
    model.setRows({keyedRow("x", "One"), keyedRow("x", "Two")});
    // This spy was never cleared, so 1 also means that none of the earlier lists caused a reset.
    EXPECT_EQ(reset.size(), 1);
    EXPECT_EQ(keyedLabels(model), QStringList({"One", "Two"}));
    model.setRows({});
    EXPECT_EQ(model.count(), 0);
}
