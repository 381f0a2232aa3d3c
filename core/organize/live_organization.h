#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringView>

#include <memory>
#include <optional>
#include <utility>

#include "core/models/channel.h"
#include "core/organize/channel_profile.h"
#include "core/organize/live_copies.h"
#include "core/organize/live_key_index.h"

// One real channel of an organized live list with every copy the playlist carries, best first.
struct LiveEntry {
    LiveCopies channels;        // never empty, best copy first
    ChannelProfile profile;     // merged from every copy
    QString name;               // the user's name, else the profile's clean name
    // Dimension name ("genre") → the category key the user put the entry under.
    QList<std::pair<QString, QString>> moves;
    int position = 0; // the smallest list index of its copies
    bool hidden = false;
    bool adult = false; // any copy is adult

    const ChannelPtr& primary() const { return channels.first(); }
    // The best copy's content key, under which edits of the entry are made. Worked out when
    // asked: a big list holds too many entries to keep a text each.
    QString key() const;
    // "genre:adult" for an adult entry in every dimension; else the user's move; else the
    // profile's key; else "none:" and the dimension's name.
    QString categoryKey(ChannelDimension dimension) const;
};
using LiveEntryPtr = std::shared_ptr<const LiveEntry>;

// The visible entries of one category, in the organization's order.
struct OrganizedCategory {
    QString key;
    QList<LiveEntryPtr> entries;
};

// 0 for the device's country (and for every country when the device's is empty), 1 for "US",
// 2 for any other country or none.
int countryRank(std::optional<QStringView> country, QStringView deviceCountry);

class LiveOrganization;
using LiveOrganizationPtr = std::shared_ptr<const LiveOrganization>;

// An organized live list: visible entries in display order, hidden ones, and for every member
// channel the entry holding it. Immutable.
class LiveOrganization {
public:
    // An organization of entries made elsewhere: the key map is built from their copies, a key
    // that two entries share going to the one with the larger position. `deviceCountry` in
    // upper case.
    static LiveOrganizationPtr assemble(QList<LiveEntryPtr> entries, QList<LiveEntryPtr> hiddenEntries,
                                        QString deviceCountry);
    // `keys` holds, for the entries and hidden entries taken as one list, which copy of which
    // entry each content key names.
    LiveOrganization(QList<LiveEntryPtr> entries, QList<LiveEntryPtr> hiddenEntries, LiveKeyIndex keys,
                     QString deviceCountry);

    const QString& deviceCountry() const { return deviceCountry_; }
    const QList<LiveEntryPtr>& entries() const { return entries_; }
    const QList<LiveEntryPtr>& hiddenEntries() const { return hiddenEntries_; }

    // The entry holding the channel (by content key), hidden or not; null when none does.
    LiveEntryPtr entryOf(const Channel& channel) const;
    // The same by the content key itself.
    LiveEntryPtr entryForKey(QStringView contentKey) const;
    // The number of distinct content keys among the members.
    qsizetype keyCount() const { return keys_.size(); }
    // The entry's other copies, best first, without those sharing the channel's content key.
    QList<ChannelPtr> alternativesOf(const Channel& channel) const;

    // The visible entries grouped by their category key in the dimension, categories in their
    // order: system categories (device country first, fuller first where the dimension has no
    // order of its own), then the user's named ones, then adult, then other, then none.
    QList<OrganizedCategory> categories(ChannelDimension dimension) const;

    // The memory the key map holds.
    qsizetype keyMapBytes() const { return keys_.heldBytes(); }

private:
    const LiveEntryPtr& entryAt(quint32 index) const
    {
        return index < quint32(entries_.size()) ? entries_[index] : hiddenEntries_[index - entries_.size()];
    }

    QList<LiveEntryPtr> entries_;
    QList<LiveEntryPtr> hiddenEntries_;
    LiveKeyIndex keys_;
    QString deviceCountry_;
};
