#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <memory>

#include "core/models/channel.h"
#include "core/organize/channel_edits.h"
#include "core/organize/channel_profile_list.h"
#include "core/organize/live_organization.h"

// Turns the live channels of one playlist, their profiles (same order and length) and the
// user's edits into entries of one real channel each: copies joined by guide id and by the
// profiles' grouping keys, split and merged as the user asked, best copy first, named, moved
// and hidden as edited, visible ones ordered by country rank and then list position.
// `guideGenres` maps a raw tvg-id to a guide category text (may be empty); `deviceCountry` is
// upper case (may be empty). Pure: runs on any thread. std::invalid_argument when the profiles
// do not match the channels. `threads` bounds the threads a big list is worked on with (0: as
// many as the machine offers, up to four); the result does not depend on it.
LiveOrganizationPtr organizeLive(const QList<ChannelPtr>& channels, const ChannelEdits& edits,
                                 const QHash<QString, QString>& guideGenres, const QString& deviceCountry,
                                 const ChannelProfileList& profiles, int threads = 0);

// organizeLive in two steps: the first (content keys, joins by guide id) needs neither profiles
// nor guide genres, so it may run while the profiles are still being read. The channels and
// edits must outlive it. finish gives what organizeLive gives, once.
class LiveChannelsAhead;
class PreparedLiveOrganization {
public:
    PreparedLiveOrganization(const QList<ChannelPtr>& channels, const ChannelEdits& edits);
    // From what was worked out ahead of the very channels of `channels`, all of them and no
    // other (the edits are the ahead's). std::logic_error when the runs read are not
    // [0, channels.size()) without a gap, or when already made once.
    PreparedLiveOrganization(const QList<ChannelPtr>& channels, const LiveChannelsAhead& ahead);

    LiveOrganizationPtr finish(const QHash<QString, QString>& guideGenres, const QString& deviceCountry,
                               const ChannelProfileList& profiles);

private:
    std::shared_ptr<void> m_organizer;
};

// What each channel needs of itself alone for a PreparedLiveOrganization, worked out run by run
// as the channels of a list come (while it is still being read). What it holds grows with the
// runs read.
class LiveChannelsAhead {
public:
    explicit LiveChannelsAhead(ChannelEdits edits);

    // Channels [from, from + run.size()) of the list, each read once; disjoint runs may be read on
    // several threads at once. std::out_of_range for a negative `from`.
    void read(qsizetype from, const QList<ChannelPtr>& run);
    // The profiles the list is likely to have (stored for it): its channels are grouped by name
    // with them from here on, as runs are read, and a PreparedLiveOrganization finished with these
    // very profiles (the same object) uses that work. Before the prepared organization is made.
    void nameWith(std::shared_ptr<const ChannelProfileList> profiles);

private:
    friend class PreparedLiveOrganization;
    std::shared_ptr<void> m_organizer;
};
