/*
 * Supplies the grid tests with an in-memory row model and short makers for channels and
 * programmes. The test fills the public fields directly, and the grid reads them back through the
 * overrides, by row number or by model role.
 */
#pragma once

#include <QSet>

#include "app/widgets/epg/epg_grid_rows.h"
#include "core/epg/epg_guide.h"

// Grid rows over a list of channels, with detached URLs and reminders set by the test.
class EpgTestRows : public EpgGridRows {
public:
    // Changing this sends no model signals, so fill it before a view starts reading the rows.
    QList<ChannelPtr> channels;
    QSet<QString> detachedUrls;
    QSet<qint64> remindersAt; // programme starts, ms
    int selectedRow = -1;

    explicit EpgTestRows(QList<ChannelPtr> list = {}) : channels(std::move(list)) {}

    ChannelPtr channelAt(int row) const override
    {
        // Null for a row out of range; isDetachedRow() and data() rely on that instead of checking
        // bounds themselves.
        return row >= 0 && row < channels.size() ? channels[row] : nullptr;
    }
    bool isDetachedRow(int row) const override
    {
        const ChannelPtr channel = channelAt(row);
        return channel && detachedUrls.contains(channel->url());
    }
    bool hasReminder(const Channel&, const Programme& programme) const override
    {
        // The channel is ignored, so one entry marks the programmes starting at that moment in
        // every row.
        return remindersAt.contains(programme.start.millis());
    }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        // A flat list: rows have no children.
        return parent.isValid() ? 0 : int(channels.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const ChannelPtr channel = channelAt(index.row());
        if (!channel) return {};
        switch (role) {
        // These numbers must agree with roleNames(), through which QML finds each value.
        case Qt::UserRole + 1:
            return channel->name();
        case Qt::UserRole + 2:
            return channel->logo().value_or(QString());
        case Qt::UserRole + 3:
            return channel->url();
        case Qt::UserRole + 4:
            return isDetachedRow(index.row());
        case Qt::UserRole + 5:
            return index.row() == selectedRow;
        }
        return {};
    }
    QHash<int, QByteArray> roleNames() const override
    {
        return {{Qt::UserRole + 1, "name"},
                {Qt::UserRole + 2, "logo"},
                {Qt::UserRole + 3, "url"},
                {Qt::UserRole + 4, "detached"},
                {Qt::UserRole + 5, "selected"}};
    }
};

inline ChannelPtr epgTestChannel(const QString& name, const QString& guideId = {}, const QString& logo = {})
{
    ChannelFields fields;
    fields.name = name;
    // The URL comes from the name, so channels meant to be detached separately need different
    // names.
    fields.url = QStringLiteral("http://grid.test/live/") + name;
    // An empty argument leaves the field unset instead of storing an empty string.
    if (!guideId.isEmpty()) fields.tvgId = guideId;
    if (!logo.isEmpty()) fields.logo = logo;
    return Channel::create(fields);
}

inline Programme epgTestProgramme(const QDateTime& start, const QDateTime& stop, const QString& title)
{
    Programme programme;
    programme.start = EpgTime::fromDateTime(start);
    programme.stop = EpgTime::fromDateTime(stop);
    programme.title = title;
    return programme;
}
