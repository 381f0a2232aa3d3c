#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QtQml/qqmlregistration.h>

#include "core/library/continue_watching.h"

class HomeViewsModel;

// The cards of the "Continue watching" row above the classic movie and series lists: the
// current view's continue items (none unless it is the all view of a tall list area) with
// their texts worked out here. A tap selects the card's entry, unless it plays in another window.
class ContinueRowModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home views")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        keyRole = Qt::UserRole + 1, // the entry's library key
        titleRole,
        logoRole,
        detailRole,
        progressRole,  // 0 … 1, or -1 without a bar
        remainingRole, // the time left beside the bar, or ""
        nextRole,      // shows "Next episode"
        detachedRole,
        selectedRole,
    };

    explicit ContinueRowModel(HomeViewsModel& views, QObject* parent = nullptr);

    void setItems(QList<ContinueItem> items);
    const QList<ContinueItem>& items() const { return items_; }
    int count() const { return int(items_.size()); }
    Q_INVOKABLE void select(int row);
    // Selection and pop-out windows changed.
    void refreshState();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    bool detached(const ContinueItem& item) const;

    HomeViewsModel& views_;
    QList<ContinueItem> items_;
};
