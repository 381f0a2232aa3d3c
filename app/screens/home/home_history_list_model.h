#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include "app/screens/home/home_view.h"

class HomeViewsModel;

// The rows of a history view: the entry, when it was watched and its per-row state.
class HomeHistoryListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home views")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        nameRole = Qt::UserRole + 1,
        logoRole,
        kindRole,
        timeRole,
        detachedRole,
        selectedRole,
        progressRole, // 0 … 1, or -1 without a movie or episode in progress
        watchedRole,
        keyRole,  // the entry's library key
        lineRole, // the kind and the time it was watched
    };

    HomeHistoryListModel(HomeViewsModel& views, QObject* parent = nullptr);

    void setList(QList<HomeHistoryRow> list);
    const QList<HomeHistoryRow>& list() const { return list_; }
    int count() const { return int(list_.size()); }
    // Removes the row's key from the source's history (and its saved progress).
    Q_INVOKABLE void remove(int row);
    // A tap on a row: the home's selection routine plays it.
    Q_INVOKABLE void select(int row);

    void refreshState();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int resets() const { return resets_; }

signals:
    void countChanged();

private:
    HomeViewsModel& views_;
    QList<HomeHistoryRow> list_;
    int resets_ = 0;
};
