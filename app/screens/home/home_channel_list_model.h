#pragma once

#include <QList>
#include <QtQml/qqmlregistration.h>

#include "app/widgets/in_place_list_model.h"
#include "core/models/channel.h"

class HomeViewsModel;

// The live channels or movies of one home view, over the view's own list (shared with the
// index, never copied). Row fields are worked out in data(), so only the rows a view shows cost
// anything; what changes per row (favorite, detached, selected, playing, progress) is
// announced with dataChanged.
class HomeChannelListModel : public InPlaceListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home views")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        nameRole = Qt::UserRole + 1,
        logoRole,
        groupRole,
        kindRole,
        favoriteRole,
        detachedRole,
        selectedRole,
        playingRole,
        progressRole, // 0 … 1, or -1 without a movie in progress
        keyRole,      // the entry's library key
        badgeRole,    // the watched badge: "watched", "in-progress" or ""
        badgeTextRole,
        badgeTooltipRole,
        entryRole, // the entry as QML holds it (a channelRef)
    };

    HomeChannelListModel(HomeViewsModel& views, QObject* parent = nullptr);

    // A list equal to the current one (shared, or the same entries) keeps the rows as they are.
    // Another changes them where they stand, never resetting: where the change is narrow enough
    // to say row by row, entries whose stream stays (a reload's, an organization's new entries)
    // keep their rows; otherwise the rows are places that show the new list's entries.
    void setList(QList<ChannelPtr> list);
    const QList<ChannelPtr>& list() const { return list_; }
    int count() const { return int(list_.size()); }
    ChannelPtr at(int row) const;
    // A tap on a row: the home's selection routine plays it.
    Q_INVOKABLE void select(int row);
    Q_INVOKABLE void toggleFavorite(int row);

    // The per-row state changed for every row.
    void refreshState();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    HomeViewsModel& views_;
    QList<ChannelPtr> list_;
};
