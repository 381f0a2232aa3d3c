/*
 * Serves a view's series as rows, and a single series' episodes and seasons as plain values for
 * its page. Favorites, watched counts and progress are not stored here: data() and the invokable
 * methods ask the home's library or controller at the moment of the call, reaching them through
 * the views model. A change in the library therefore needs only refreshState, which makes the
 * views read again, while setList resets the rows when the series themselves differ.
 */
#include "app/screens/home/home_series_list_model.h"

#include "app/library/library_row_texts.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/player/channel_ref.h"

#include "app/screens/home/home_controller.h"
#include "app/screens/home/home_library.h"
#include "app/screens/home/home_views_model.h"
#include "core/models/library_keys.h"
#include "core/util/start_detached.h"

HomeSeriesListModel::HomeSeriesListModel(HomeViewsModel& views, QObject* parent)
    : QAbstractListModel(parent), views_(views)
{
}

void HomeSeriesListModel::setList(QList<SeriesPtr> list)
{
    // Shared storage settles equality without a walk; otherwise the elements are compared. Even
    // for an equal list the stars and watched counts may have changed, so those two roles are
    // announced.
    if (list.isSharedWith(list_) || list == list_) {
        refreshState();
        return;
    }
    // Compared before the move below, while both sizes are still known.
    const bool countChanges = list.size() != list_.size();
    beginResetModel();
    list_ = std::move(list);
    // Counted inside the reset, so whoever reacts to its end reads the new number.
    ++resets_;
    endResetModel();
    if (countChanges) emit countChanged();
}

SeriesPtr HomeSeriesListModel::at(int row) const
{
    // A row out of range gives null rather than failing; the methods here that take a row rely on
    // it and test the result.
    return row >= 0 && row < list_.size() ? list_.at(row) : nullptr;
}

void HomeSeriesListModel::refreshState()
{
    // An empty list has no last row, and dataChanged would get invalid indexes.
    if (list_.isEmpty()) return;
    emit dataChanged(index(0), index(int(list_.size()) - 1), {favoriteRole, watchedCountRole});
}

void HomeSeriesListModel::toggleFavorite(int row)
{
    if (const SeriesPtr series = at(row)) {
        startDetached(views_.home().homeLibrary().toggleFavoriteShow(series), QStringLiteral("No se pudo cambiar el favorito"));
    }
}

QVariantList HomeSeriesListModel::episodes(int row) const
{
    const SeriesPtr series = at(row);
    QVariantList rows;
    if (!series) return rows;
    rows.reserve(series->episodes.size());
    const AppLocalizations& texts = views_.home().l10n();
    for (const Episode& episode : series->episodes) {
        // A detached entry is not asked for progress, so it shows no bar (-1) whatever the library
        // holds.
        const bool detached = views_.home().isDetached(episode.channel.get());
        const std::optional<WatchProgress> progress =
            detached ? std::nullopt : views_.home().progressOf(*episode.channel);
        const WatchBadge badge = watchBadgeOf(progress, texts);
        rows.append(QVariantMap{
            {QStringLiteral("name"), episode.channel->name()},
            {QStringLiteral("season"), episode.season.value_or(-1)},
            {QStringLiteral("number"), episode.episode.value_or(-1)},
            {QStringLiteral("url"), episode.channel->url()},
            {QStringLiteral("selected"), views_.isSelected(*episode.channel)},
            {QStringLiteral("detached"), detached},
            {QStringLiteral("progress"), progressBarOf(progress).value_or(-1.0)},
            {QStringLiteral("badge"), watchBadgeKindName(badge.kind)},
            {QStringLiteral("badgeText"), badge.position},
            {QStringLiteral("badgeTooltip"), badge.tooltip},
            {QStringLiteral("entry"), QVariant::fromValue(ChannelRef(episode.channel))},
        });
    }
    return rows;
}

int HomeSeriesListModel::rowOfKey(const QString& key) const
{
    // Compares the key made from the title, not the pointer, so a row is found again after a
    // rebuild made new series objects. If two titles share a key, the first row wins.
    for (qsizetype i = 0; i < list_.size(); ++i)
        if (showKey(list_.at(i)->title) == key) return int(i);
    return -1;
}

bool HomeSeriesListModel::isFavorite(int row) const
{
    const SeriesPtr series = at(row);
    return series && views_.home().homeLibrary().isFavoriteShow(*series);
}

QVariantList HomeSeriesListModel::seasons(int row) const
{
    QVariantList numbers;
    if (const SeriesPtr series = at(row))
        for (const qint64 season : series->seasons())
            numbers.append(season);
    return numbers;
}

int HomeSeriesListModel::openingSeason(int row) const
{
    const SeriesPtr series = at(row);
    if (!series) return -1;
    // The leading :: calls the free function; the plain name would be this method. The selected
    // entry goes in as a raw pointer, null when nothing is selected.
    const std::optional<qint64> season = ::openingSeason(*series, views_.home().selected().get());
    return season ? int(*season) : -1;
}

void HomeSeriesListModel::selectEpisode(int row, int episode)
{
    const SeriesPtr series = at(row);
    // The episode is a position in the list episodes() returns, not an episode number: after a
    // first season of ten, the first episode of the second is 10.
    if (!series || episode < 0 || episode >= series->episodes.size() || views_.home().disposed()) return;
    views_.home().selection().select(series->episodes.at(episode).channel);
}

int HomeSeriesListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: rows have no children, so a valid parent answers 0.
    return parent.isValid() ? 0 : int(list_.size());
}

QVariant HomeSeriesListModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, which at() turns into null.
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
        return views_.home().homeLibrary().isFavoriteShow(*series);
    case watchedCountRole:
        return views_.home().homeLibrary().watchedCount(*series);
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
