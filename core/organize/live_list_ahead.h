#pragma once

#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

#include "core/models/channel.h"
#include "core/organize/channel_edits.h"
#include "core/organize/live_organizer.h"
#include "core/organize/profile_cache_json.h"

// What an organization needs of a live list's channels alone (PreparedLiveOrganization's work
// and the channels' fingerprint), worked out on two threads of its own while the list is still
// being read: runs of the list are handed over as they are decoded. With the profiles stored for
// the list, once they are read, its channels are grouped by name too.
class LiveListAhead {
public:
    // `stored`: the profiles stored for the list once they are read (null until then, or when
    // there are none); asked from the threads of the work.
    using StoredProfilesSource = std::function<std::shared_ptr<const StoredProfiles>()>;
    explicit LiveListAhead(ChannelEdits edits, StoredProfilesSource stored = {});
    // Runs still queued are dropped; one being worked on is finished first.
    ~LiveListAhead();
    LiveListAhead(const LiveListAhead&) = delete;
    LiveListAhead& operator=(const LiveListAhead&) = delete;

    // Channels [from, from + run.size()) of a live list of at most `most`, handed over in list
    // order from the first; quick: the work is queued. A run that does not follow the one before,
    // or with another `most`, ends the work: finish then gives nothing.
    void add(qsizetype most, qsizetype from, const QList<ChannelPtr>& run);

    struct Ready {
        std::shared_ptr<PreparedLiveOrganization> prepared;
        QString fingerprint; // fingerprintChannels of the list
        // The stored profiles when they were made for exactly this list (their fingerprint is
        // the list's), to finish `prepared` with: what was grouped by name with them is used.
        std::shared_ptr<const ChannelProfileList> profiles;
    };
    // Once the list is read, with its live list: waits for the runs handed over, then gives what
    // was worked out when it was for exactly these channels, every one handed over in order;
    // nothing otherwise. Once.
    std::optional<Ready> finish(const QList<ChannelPtr>& live);

private:
    struct State;
    std::shared_ptr<State> m_state;
};
