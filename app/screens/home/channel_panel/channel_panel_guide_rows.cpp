/*
 * Feeds a guide grid with channels, while the panel model answers for the detached, selected and
 * reminder marks. Marks are not stored here, so refreshMarks() must be called when they change;
 * setRows() does so itself when it gets the same list again. The panel is held by reference and
 * must outlive these rows.
 */
#include "app/screens/home/channel_panel/channel_panel_guide_rows.h"

#include "app/screens/home/channel_panel/channel_panel_model.h"

ChannelPanelGuideRows::ChannelPanelGuideRows(const ChannelPanelModel& panel, QObject* parent)
    : EpgGridRows(parent), panel_(panel)
{
}

void ChannelPanelGuideRows::setRows(QList<ChannelPtr> rows)
{
    // The same list object (shared, or an unchanged memo) keeps the grid's rows.
    if (rows.constData() == rows_.constData() && rows.size() == rows_.size()) {
        // rows_ keeps its shared data alive, so an equal address and size mean the same list. The
        // marks may still have changed.
        refreshMarks();
        return;
    }
    // Taken before the move, which replaces the old size.
    const bool counted = rows.size() != rows_.size();
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
    if (counted) emit countChanged();
}

void ChannelPanelGuideRows::refreshMarks()
{
    // An empty list has no index to report, but remindersChanged is sent either way.
    if (!rows_.isEmpty()) emit dataChanged(index(0), index(count() - 1), {DetachedRole, SelectedRole});
    emit remindersChanged();
}

bool ChannelPanelGuideRows::isDetachedRow(int row) const
{
    const ChannelPtr channel = at(row);
    return channel && panel_.isDetached(*channel);
}

bool ChannelPanelGuideRows::hasReminder(const Channel& channel, const Programme& programme) const
{
    return panel_.hasReminderFor(channel, programme);
}

int ChannelPanelGuideRows::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(rows_.size());
}

QVariant ChannelPanelGuideRows::data(const QModelIndex& index, int role) const
{
    // at() returns null for a row out of range, which also covers an invalid index with its row of
    // -1.
    const ChannelPtr channel = at(index.row());
    if (!channel) return {};
    switch (role) {
    case NameRole:
        return channel->name();
    case LogoRole:
        return channel->logo().value_or(QString());
    case UrlRole:
        return channel->url();
    case DetachedRole:
        return panel_.isDetached(*channel);
    case SelectedRole:
        return panel_.isSelected(*channel);
    }
    return {};
}

QHash<int, QByteArray> ChannelPanelGuideRows::roleNames() const
{
    return {{NameRole, "name"},
            {LogoRole, "logo"},
            {UrlRole, "url"},
            {DetachedRole, "detached"},
            {SelectedRole, "selected"}};
}
