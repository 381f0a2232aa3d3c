#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include "core/models/series.h"

class HomeViewsModel;

// The series of one home view, over the view's own list; row fields are worked out in data().
class HomeSeriesListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the home views")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        titleRole = Qt::UserRole + 1,
        logoRole,
        episodeCountRole,
        seasonCountRole,
        favoriteRole,
        watchedCountRole,
        keyRole, // the show's library key
    };

    HomeSeriesListModel(HomeViewsModel& views, QObject* parent = nullptr);

    // A list equal to the current one (shared, or the same series) keeps the rows as they are.
    void setList(QList<SeriesPtr> list);
    const QList<SeriesPtr>& list() const { return list_; }
    int count() const { return int(list_.size()); }
    SeriesPtr at(int row) const;
    Q_INVOKABLE void toggleFavorite(int row);
    Q_INVOKABLE int rowOfKey(const QString& key) const;
    Q_INVOKABLE bool isFavorite(int row) const;
    // The episodes of a row's series in series order: {name, season (-1 for none), number (-1 for
    // none), url, selected, detached, progress (-1 without a bar), badge, badgeText, badgeTooltip,
    // entry}.
    Q_INVOKABLE QVariantList episodes(int row) const;
    // The season numbers of a row's series, ascending, and the one its page opens on (-1: none).
    Q_INVOKABLE QVariantList seasons(int row) const;
    Q_INVOKABLE int openingSeason(int row) const;
    // A tap on an episode: the home's selection routine plays it.
    Q_INVOKABLE void selectEpisode(int row, int episode);

    void refreshState();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int resets() const { return resets_; }

signals:
    void countChanged();

private:
    HomeViewsModel& views_;
    QList<SeriesPtr> list_;
    int resets_ = 0;
};
