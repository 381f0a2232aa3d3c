#pragma once

#include <QCoro/QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "core/epg/epg_guide.h"
#include "core/models/playlist.h"
#include "core/organize/channel_edits.h"
#include "core/organize/channel_profile_list.h"
#include "core/organize/live_organization.h"
#include "core/organize/live_organizer.h"

// The label a category key shows as ("genre:sports" → "Sports"). Called on the worker: it must
// not touch objects of the UI thread.
using CategoryLabelFunction = std::function<QString(const QString& categoryKey)>;

// Where the organizing worker keeps profiles between runs. Either function may be empty.
struct OrganizeProfileStore {
    // The stored profiles when they were made for exactly these channels.
    std::function<std::optional<ChannelProfileList>(const QList<ChannelPtr>&)> read;
    std::function<void(const QList<ChannelPtr>&, const ChannelProfileList&)> write;
};

struct OrganizeJobInput {
    PlaylistPtr playlist; // its catalogue's live list is organized
    ChannelEdits edits;
    QString deviceCountry; // upper case
    ChannelDimension dimension = ChannelDimension::genre;
    CategoryLabelFunction label;
    // Profiles of an earlier run on the same live list (after an edit): neither the store nor
    // the classifier is asked. Ignored when their count differs from the list's.
    std::shared_ptr<const ChannelProfileList> keptProfiles;
    // Profiles read from the store for exactly this list beforehand (its fingerprint checked):
    // the store is not asked. Ignored when their count differs from the list's.
    std::shared_ptr<const ChannelProfileList> storedProfiles;
    OrganizeProfileStore profileStore;
    EpgGuidePtr guide; // null: no guide genres
    // Without kept or stored profiles, the run gives nothing rather than classify: for work
    // that must not take seconds.
    bool storedProfilesOnly = false;
    // Made ahead for exactly the playlist's live channels and these edits (while the list was
    // read); null: made by the run.
    std::shared_ptr<PreparedLiveOrganization> prepared;
};

enum class OrganizeProfileOrigin { kept, stored, classified };

// What one run makes of a live list; published as a whole.
struct OrganizeJobResult {
    LiveOrganizationPtr organization;
    std::shared_ptr<const ChannelProfileList> profiles;
    OrganizeProfileOrigin profileOrigin = OrganizeProfileOrigin::classified;
    // Per live channel: its own profile is "other" and not adult, so the guide may name its genre.
    std::vector<bool> guideCandidates;
    PlaylistPtr playlist; // the input's, with the organized live catalogue
};
using OrganizeJobResultPtr = std::shared_ptr<const OrganizeJobResult>;

// The genre a guide gives a channel: the category met most often among its first 12
// programmes (the first counted wins a tie); blank categories are not counted.
std::optional<QString> guideCategoryOf(const EpgGuide& guide, const Channel& channel);

// tvg-id → guide category for the channels whose own profile is "other" and not adult.
QHash<QString, QString> guideGenresFor(const EpgGuide& guide, const QList<ChannelPtr>& channels,
                                       const std::vector<bool>& candidates);

// Profiles, guide genres, organization and organized catalogue, in one go on the calling
// thread. Freshly classified profiles go to the store. Null when `stop` was requested before
// the run ended (then nothing is stored), or when it would classify and may not.
OrganizeJobResultPtr runOrganizeJob(const OrganizeJobInput& input, std::stop_token stop = {});
QCoro::Task<OrganizeJobResultPtr> runOrganizeJobOffThread(OrganizeJobInput input, std::stop_token stop = {});

// The input playlist with a live catalogue of the organization's visible entries: categories of
// the dimension, joined by label, each entry's best copy named as the entry and grouped under
// the label; movies, series and every other field shared. Null when `stop` was requested.
PlaylistPtr buildOrganizedPlaylist(const Playlist& input, const LiveOrganization& organization,
                                   ChannelDimension dimension, const CategoryLabelFunction& label,
                                   std::stop_token stop = {});
// The same for another dimension or language of a kept organization, on a worker.
QCoro::Task<PlaylistPtr> buildOrganizedPlaylistOffThread(PlaylistPtr input, LiveOrganizationPtr organization,
                                                         ChannelDimension dimension,
                                                         CategoryLabelFunction label,
                                                         std::stop_token stop = {});
