#pragma once

#include <QAbstractListModel>
#include <QColor>
#include <QList>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

#include "core/models/channel.h"

// One row of a detail page's episode list, as it is shown.
struct DetailEpisodeRow {
    ChannelPtr entry;
    std::optional<qint64> number;
    QString heading;            // "Episode 3", or the entry's name for an unnumbered episode
    QString title;              // the info's title, else a numbered episode's entry name
    QString plot;
    QString image;              // a safe address, or empty
    std::optional<double> rating;
    bool hasProgress = false;
    bool completed = false;
    qint64 positionMs = 0;
    qint64 durationMs = 0;
    bool inProgress = false;
    double fraction = 0;

    bool operator==(const DetailEpisodeRow&) const = default;
};

// The episode rows of a detail page. A rebuild over the same entries keeps the rows (and the
// focus on them) and only announces the changed fields.
class DetailEpisodesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the detail page")
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        keyRole = Qt::UserRole + 1,
        entryRole,
        urlRole,
        numberRole, // -1 when unnumbered
        headingRole,
        titleRole,
        plotRole,
        imageRole,
        hasRatingRole,
        ratingTextRole,
        ratingColorRole,
        hasProgressRole,
        completedRole,
        positionMsRole,
        durationMsRole,
        inProgressRole,
        fractionRole,
    };

    using QAbstractListModel::QAbstractListModel;

    void setRows(QList<DetailEpisodeRow> rows);
    const QList<DetailEpisodeRow>& rows() const { return rows_; }
    int count() const { return int(rows_.size()); }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged();

private:
    QList<DetailEpisodeRow> rows_;
};
