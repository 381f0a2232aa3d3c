#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

#include "core/models/channel.h"

// One real channel of an organized live list with every copy the playlist carries, best first.
struct LiveEntry {
    QString key; // content key of the best copy
    QList<ChannelPtr> channels; // never empty
    QString name;
    bool hidden = false;
    bool adult = false;
    int position = 0;

    const ChannelPtr& primary() const { return channels.first(); }
};
using LiveEntryPtr = std::shared_ptr<const LiveEntry>;

// An organized live list: its entries and, for every member channel, the entry holding it.
class LiveOrganization {
public:
    LiveOrganization(QList<LiveEntryPtr> entries, QList<LiveEntryPtr> hiddenEntries,
                     QHash<QString, LiveEntryPtr> byKey)
        : entries_(std::move(entries)), hiddenEntries_(std::move(hiddenEntries)), byKey_(std::move(byKey))
    {
    }

    const QList<LiveEntryPtr>& entries() const { return entries_; }
    const QList<LiveEntryPtr>& hiddenEntries() const { return hiddenEntries_; }

    // The entry holding the channel (by content key), or null.
    LiveEntryPtr entryOf(const Channel& channel) const;
    // The entry's other copies, best first, without those sharing the channel's content key.
    QList<ChannelPtr> alternativesOf(const Channel& channel) const;

private:
    QList<LiveEntryPtr> entries_;
    QList<LiveEntryPtr> hiddenEntries_;
    QHash<QString, LiveEntryPtr> byKey_;
};
using LiveOrganizationPtr = std::shared_ptr<const LiveOrganization>;
