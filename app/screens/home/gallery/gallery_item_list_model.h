#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include "app/screens/home/gallery/gallery_item.h"

// The cards of one gallery list (a shelf, the featured row, a grid, the history rows): a
// read-only model over a lazy item list. A card's fields are worked out when its row is read,
// so only cards that are shown are ever built; a rebuild keeps the rows and announces as changed
// only those whose card shows something else.
class GalleryItemListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the gallery")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool poster READ poster NOTIFY countChanged)

public:
    enum Role {
        titleRole = Qt::UserRole + 1,
        subtitleRole, // the second line: the title under a programme, else the group
        headlineRole, // the first line: the programme running now, else the title
        logoRole,
        initialRole,
        groupRole,
        nowTitleRole,
        liveProgressRole, // -1 without
        watchedRole,
        watchedEpisodesRole,
        episodeCountRole,
        ratingRole, // -1 without
        ratingTextRole,
        ratingColorRole,
        progressRole, // -1 without
        isVodRole,
        isLiveRole,
        isSeriesRole,
    };

    explicit GalleryItemListModel(QObject* parent = nullptr);

    void setItems(GalleryItems items);
    const GalleryItems& items() const { return items_; }
    int count() const { return int(items_.size()); }
    // Every card of a list takes its shape from the first item.
    bool poster() const;
    GalleryItemPtr itemAt(int row) const { return items_.at(row); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    GalleryItems items_;
};
