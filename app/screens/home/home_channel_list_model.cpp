/*
 * Serves a list of channel entries to QML as rows and keeps those rows in place while the list
 * behind them changes. setList turns a new list into row steps and then announces the entries,
 * while refreshState announces just the state that lives outside the entries. data() looks that
 * state up on each call through the views model and its home, so the model holds no copy of it
 * that could go stale.
 */
#include "app/screens/home/home_channel_list_model.h"

#include "app/library/library_row_texts.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/player/channel_ref.h"

#include "app/screens/home/home_controller.h"
#include "app/screens/home/home_library.h"
#include "app/screens/home/home_views_model.h"
#include "core/lists/channel_list_changes.h"
#include "core/models/library_keys.h"
#include "core/util/start_detached.h"

HomeChannelListModel::HomeChannelListModel(HomeViewsModel& views, QObject* parent)
    : InPlaceListModel(parent), views_(views)
{
}

void HomeChannelListModel::setList(QList<ChannelPtr> list)
{
    // The shared-data test is cheap and spares comparing entry by entry. An equal list still
    // refreshes the state, since a favorite or the playing entry may have changed without it.
    if (list.isSharedWith(list_) || list == list_) {
        refreshState();
        return;
    }
    // Taken before the steps run, because they work on list_ itself.
    const bool countChanges = list.size() != list_.size();
    const QList<ListChange> steps = channelListChanges(list_, list);
    applyListChangesTo(list_, steps, list);
    // The rows that stay show their new entries (an organized name, another group).
    list_ = std::move(list);
    // No roles are named, so views read each field again. An empty list has no last row to point
    // at.
    if (!list_.isEmpty()) emit dataChanged(index(0), index(int(list_.size()) - 1));
    if (countChanges) emit countChanged();
}

ChannelPtr HomeChannelListModel::at(int row) const
{
    return row >= 0 && row < list_.size() ? list_.at(row) : nullptr;
}

void HomeChannelListModel::select(int row)
{
    if (const ChannelPtr entry = at(row); entry && !views_.home().disposed())
        views_.home().selection().select(entry);
}

void HomeChannelListModel::toggleFavorite(int row)
{
    // at() gives null for a row out of range, so a tap on a row that has just gone does nothing.
    if (const ChannelPtr entry = at(row)) {
        startDetached(views_.home().homeLibrary().toggleFavoriteChannel(entry), QStringLiteral("No se pudo cambiar el favorito"));
    }
}

void HomeChannelListModel::refreshState()
{
    // Without rows the last index would be row -1, which makes no range.
    if (list_.isEmpty()) return;
    // Name, logo, group, kind and key come from the entry itself and are left out. A new role
    // whose value comes from elsewhere belongs in this list.
    emit dataChanged(index(0), index(int(list_.size()) - 1),
                     {favoriteRole, detachedRole, selectedRole, playingRole, progressRole, badgeRole, badgeTextRole,
                      badgeTooltipRole});
}

int HomeChannelListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat: a row has no children.
    return parent.isValid() ? 0 : int(list_.size());
}

QVariant HomeChannelListModel::data(const QModelIndex& index, int role) const
{
    // An invalid index has row -1, so at() answers null and the value is empty.
    const ChannelPtr entry = at(index.row());
    if (!entry) return {};
    switch (role) {
    case nameRole:
    case Qt::DisplayRole:
        return entry->name();
    case logoRole:
        return entry->logo().value_or(QString());
    case groupRole:
        return entry->group().value_or(QString());
    case kindRole:
        return int(entry->kind());
    case favoriteRole:
        return views_.home().homeLibrary().isFavoriteChannel(*entry);
    case detachedRole:
        return views_.home().isDetached(entry.get());
    case selectedRole:
        return views_.isSelected(*entry);
    case playingRole:
        return views_.isPlaying(*entry);
    case progressRole:
    case badgeRole:
    case badgeTextRole:
    case badgeTooltipRole: {
        // The progress of an entry in another window is not looked up.
        const std::optional<WatchProgress> progress =
            views_.home().isDetached(entry.get()) ? std::nullopt : views_.home().progressOf(*entry);
        // -1 stands for no bar, as 0 would be a bar at its start.
        if (role == progressRole) return progressBarOf(progress).value_or(-1.0);
        const WatchBadge badge = watchBadgeOf(progress, views_.home().l10n());
        if (role == badgeRole) return watchBadgeKindName(badge.kind);
        return role == badgeTextRole ? badge.position : badge.tooltip;
    }
    case keyRole:
        return contentKey(*entry);
    case entryRole:
        return QVariant::fromValue(ChannelRef(entry));
    default:
        return {};
    }
}

QHash<int, QByteArray> HomeChannelListModel::roleNames() const
{
    return {{nameRole, "name"},         {logoRole, "logo"},
            {groupRole, "group"},       {kindRole, "kind"},
            {favoriteRole, "favorite"}, {detachedRole, "detached"},
            {selectedRole, "selected"}, {playingRole, "playing"},
            {progressRole, "progress"}, {keyRole, "key"},
            {badgeRole, "badge"},       {badgeTextRole, "badgeText"},
            {badgeTooltipRole, "badgeTooltip"}, {entryRole, "entry"}};
}
