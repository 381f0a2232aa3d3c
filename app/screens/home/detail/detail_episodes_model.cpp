#include "app/screens/home/detail/detail_episodes_model.h"

#include "app/player/channel_ref.h"
#include "app/screens/home/gallery/gallery_tile_size.h"

void DetailEpisodesModel::setRows(QList<DetailEpisodeRow> rows)
{
    bool sameEntries = rows.size() == rows_.size();
    // Stops at the first difference. Entries are compared as pointers, and order counts: the same
    // two episodes swapped are a different list.
    for (qsizetype i = 0; sameEntries && i < rows.size(); ++i)
        sameEntries = rows.at(i).entry == rows_.at(i).entry;
    if (sameEntries) {
        for (qsizetype i = 0; i < rows.size(); ++i) {
            // Unchanged rows send no signal. If only the third of ten rows made progress, one
            // dataChanged for row 2 goes out, and naming no roles there means all of them may have
            // changed.
            if (rows.at(i) == rows_.at(i)) continue;
            rows_[i] = rows.at(i);
            emit dataChanged(index(int(i)), index(int(i)));
        }
        return;
    }
    // Read before the move. Going from one season of ten episodes to another of ten resets the
    // rows but leaves the count signal out.
    const bool countChanges = rows.size() != rows_.size();
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    if (countChanges) emit countChanged();
}

int DetailEpisodesModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant DetailEpisodesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rows_.size()) return {};
    const DetailEpisodeRow& row = rows_.at(index.row());
    switch (role) {
    case keyRole:
        // A row without an entry gets the bare prefix as its key.
        return QString(QStringLiteral("episode-") + (row.entry ? row.entry->url() : QString()));
    case entryRole:
        return QVariant::fromValue(ChannelRef(row.entry));
    case urlRole:
        return row.entry ? row.entry->url() : QString();
    case numberRole:
        // Both branches must be qint64 for the conditional to have one type, hence the cast of -1.
        return row.number ? *row.number : qint64(-1);
    case headingRole:
        return row.heading;
    case titleRole:
        return row.title;
    case plotRole:
        return row.plot;
    case imageRole:
        return row.image;
    case hasRatingRole:
        return row.rating.has_value();
    case ratingTextRole:
        return row.rating ? galleryRatingText(*row.rating) : QString();
    case ratingColorRole:
        // Transparent is a filler for rows without a rating; hasRating tells the two cases apart.
        return row.rating ? galleryRatingColor(*row.rating) : QColor(Qt::transparent);
    case hasProgressRole:
        return row.hasProgress;
    case completedRole:
        return row.completed;
    case positionMsRole:
        // Given as a double, the number type of QML, which holds whole milliseconds exactly up to
        // 2^53.
        return double(row.positionMs);
    case durationMsRole:
        return double(row.durationMs);
    case inProgressRole:
        return row.inProgress;
    case fractionRole:
        return row.fraction;
    default:
        return {};
    }
}

QHash<int, QByteArray> DetailEpisodesModel::roleNames() const
{
    return {
        {keyRole, "key"},
        {entryRole, "entry"},
        {urlRole, "url"},
        {numberRole, "number"},
        {headingRole, "heading"},
        {titleRole, "title"},
        {plotRole, "plot"},
        {imageRole, "image"},
        {hasRatingRole, "hasRating"},
        {ratingTextRole, "ratingText"},
        {ratingColorRole, "ratingColor"},
        {hasProgressRole, "hasProgress"},
        {completedRole, "completed"},
        {positionMsRole, "positionMs"},
        {durationMsRole, "durationMs"},
        {inProgressRole, "inProgress"},
        {fractionRole, "fraction"},
    };
}
