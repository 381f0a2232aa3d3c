#pragma once

#include <QtQml/qqmlregistration.h>

#include "app/widgets/epg/epg_grid_rows.h"
#include "core/models/channel.h"

class ChannelPanelModel;

// The rows of the channel panel's guide grid: the event channels of a guide read from channel
// names, else the channels that pass the search. Fields are read when a row is built.
class ChannelPanelGuideRows : public EpgGridRows {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Made by the channel panel")

public:
    enum Role { NameRole = Qt::UserRole + 1, LogoRole, UrlRole, DetachedRole, SelectedRole };

    explicit ChannelPanelGuideRows(const ChannelPanelModel& panel, QObject* parent = nullptr);

    void setRows(QList<ChannelPtr> rows);
    const QList<ChannelPtr>& rows() const { return rows_; }
    ChannelPtr at(int row) const { return row >= 0 && row < rows_.size() ? rows_[row] : nullptr; }
    ChannelPtr channelAt(int row) const override { return at(row); }
    bool isDetachedRow(int row) const override;
    bool hasReminder(const Channel& channel, const Programme& programme) const override;
    // Detached and selected marks changed.
    void refreshMarks();

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    const ChannelPanelModel& panel_;
    QList<ChannelPtr> rows_;
};
