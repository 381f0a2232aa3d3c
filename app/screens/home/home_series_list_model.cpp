#include "app/screens/home/home_series_list_model.h"

#include "app/screens/home/home_views_model.h"
#include "app/screens/home/home_controller.h"
#include "core/models/library_keys.h"

HomeSeriesListModel::HomeSeriesListModel(HomeViewsModel& views, QObject* parent)
    : QAbstractListModel(parent), views_(views)
{
}

void HomeSeriesListModel::setList(QList<SeriesPtr> list)
{
    if (list.isSharedWith(list_) || list == list_) {
        refreshState();
        return;
    }
    const bool countChanges = list.size() != list_.size();
    beginResetModel();
    list_ = std::move(list);
    ++resets_;
    endResetModel();
    if (countChanges) emit countChanged();
}

SeriesPtr HomeSeriesListModel::at(int row) const
{
    return row >= 0 && row < list_.size() ? list_.at(row) : nullptr;
}

void HomeSeriesListModel::refreshState()
{
    if (list_.isEmpty()) return;
    emit dataChanged(index(0), index(int(list_.size()) - 1), {favoriteRole, watchedCountRole});
}

void HomeSeriesListModel::toggleFavorite(int row)
{
    if (const SeriesPtr series = at(row)) {
        QCoro::Task<void> toggling = views_.toggleFavoriteShow(series);
        Q_UNUSED(toggling);
    }
}

QVariantList HomeSeriesListModel::episodes(int row) const
{
    const SeriesPtr series = at(row);
    QVariantList rows;
    if (!series) return rows;
    rows.reserve(series->episodes.size());
    for (const Episode& episode : series->episodes) {
        rows.append(QVariantMap{
            {QStringLiteral("name"), episode.channel->name()},
            {QStringLiteral("season"), episode.season.value_or(-1)},
            {QStringLiteral("number"), episode.episode.value_or(-1)},
            {QStringLiteral("url"), episode.channel->url()},
            {QStringLiteral("selected"), views_.isSelected(*episode.channel)},
            {QStringLiteral("detached"), views_.home().isDetached(episode.channel.get())},
        });
    }
    return rows;
}

void HomeSeriesListModel::selectEpisode(int row, int episode)
{
    const SeriesPtr series = at(row);
    if (!series || episode < 0 || episode >= series->episodes.size() || views_.home().disposed()) return;
    views_.home().selection().select(series->episodes.at(episode).channel);
}

int HomeSeriesListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(list_.size());
}

QVariant HomeSeriesListModel::data(const QModelIndex& index, int role) const
{
    const SeriesPtr series = at(index.row());
    if (!series) return {};
    switch (role) {
    case titleRole:
    case Qt::DisplayRole:
        return series->title;
    case logoRole:
        return series->logo.value_or(QString());
    case episodeCountRole:
        return int(series->episodes.size());
    case seasonCountRole:
        return int(series->seasons().size());
    case favoriteRole:
        return views_.isFavoriteShow(*series);
    case watchedCountRole:
        return views_.watchedCount(*series);
    case keyRole:
        return showKey(series->title);
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeSeriesListModel::roleNames() const
{
    return {{titleRole, "title"},
            {logoRole, "logo"},
            {episodeCountRole, "episodeCount"},
            {seasonCountRole, "seasonCount"},
            {favoriteRole, "favorite"},
            {watchedCountRole, "watchedCount"},
            {keyRole, "key"}};
}
