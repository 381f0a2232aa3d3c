/*
 * Turns a playlist's live channels into a playlist whose live part is renamed and grouped. A run
 * picks profiles from the cheapest source at hand, uses them to decide which channels may ask the
 * guide for a genre, finishes the organization with both, and builds the new catalogue from it.
 * The build can also be called alone on an organization made earlier. Reading stored profiles,
 * writing fresh ones and copying channels may happen on helper threads, which are joined before
 * the data they refer to goes. A stop request is looked at between steps and gives null, while a
 * helper's exception is kept and thrown again on the calling thread.
 */
#include "organize_job.h"

#include "core/models/channel_builder.h"
#include "core/organize/channel_classifier.h"
#include "core/organize/live_organizer.h"
#include "core/util/off_thread.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <thread>
#include <utility>

namespace {

constexpr int kOrganizeJobGuideProgrammes = 12;
// How many items a long loop handles between looks at the stop request.
constexpr qsizetype kOrganizeJobStopStride = 4096;
// Below this many copies a run is not worth a thread.
constexpr qsizetype kOrganizeJobCopiesPerThread = 4096;

// Between 1 and 4. The lower bound matters because hardware_concurrency() may return 0 when the
// count is not known.
int organizeJobThreads()
{
    return int(std::clamp(std::thread::hardware_concurrency(), 1u, 4u));
}

// True only at multiples of the stride (0, 4096, 8192, ...), so the token's shared state is not
// read for every item. A stop may therefore be noticed up to 4095 items late.
bool organizeJobStopsAt(qsizetype index, const std::stop_token& stop)
{
    return index % kOrganizeJobStopStride == 0 && stop.stop_requested();
}

// One flag per profile, in profile order; guideGenresFor reads them by the channel's index, so
// both lists must run in parallel.
std::vector<bool> organizeJobGuideCandidates(const ChannelProfileList& profiles)
{
    std::vector<bool> candidates(size_t(profiles.size()));
    for (qsizetype i = 0; i < profiles.size(); ++i) {
        const ChannelProfileList::Facts facts = profiles.facts(i);
        candidates[size_t(i)] = facts.genre == ChannelGenre::other && !facts.adult;
    }
    return candidates;
}

// Entries' best copies renamed and grouped under a label, as withNameAndGroup makes them but by
// one pooled builder: stored UTF-8 texts are copied as they are, and a run of one label shares
// its traits.
class OrganizedCopyMaker {
public:
    // joined() hands back a view of the buffer it filled, so each text has a buffer of its own:
    // with a shared one, an earlier field would show the later text. The buffers must stay
    // untouched until build() has run, and one maker must not serve two threads at once.
    ChannelPtr copy(const Channel& channel, const QString& name, const QString& group)
    {
        ChannelBuilder::Utf8Fields fields;
        m_name = name.toUtf8();
        fields.name = m_name;
        fields.url = joined(channel.urlUtf8(), m_url);
        // An absent optional text leaves its field unset, so a missing tvg-id does not turn into
        // an empty one.
        if (const auto tvgId = channel.tvgIdUtf8()) fields.tvgId = joined(*tvgId, m_tvgId);
        if (const auto tvgName = channel.tvgNameUtf8()) fields.tvgName = joined(*tvgName, m_tvgName);
        if (const auto logo = channel.logoUtf8()) fields.logo = joined(*logo, m_logo);
        fields.group = group;
        fields.number = channel.number();
        fields.catchup = channel.catchup();
        fields.headers = channel.headers();
        fields.country = channel.country();
        fields.language = channel.language();
        return m_builder.build(fields);
    }

private:
    // A stored text comes in two pieces, head and rest, which are put together here. The view is
    // valid until the same buffer is filled again.
    static QByteArrayView joined(const Channel::Utf8& text, QByteArray& buffer)
    {
        buffer.clear();
        buffer.append(text.head).append(text.rest);
        return buffer;
    }

    ChannelBuilder m_builder;
    QByteArray m_name, m_url, m_tvgId, m_tvgName, m_logo;
};

} // namespace

// Gives nothing when the guide does not know the channel or when only blank categories turn up.
// Trimming serves the blank test alone: texts are compared as they stand, so "News" and "News "
// are counted apart.
std::optional<QString> guideCategoryOf(const EpgGuide& guide, const Channel& channel)
{
    const std::optional<QString> id = guide.resolveChannelId(channel);
    if (!id) return std::nullopt;
    // At most a dozen texts: a list beats a map.
    QList<std::pair<QString, int>> counts;
    for (QString& category : guide.firstCategories(*id, kOrganizeJobGuideProgrammes)) {
        if (category.trimmed().isEmpty()) continue;
        auto counted = std::find_if(counts.begin(), counts.end(),
                                    [&](const std::pair<QString, int>& c) { return c.first == category; });
        if (counted == counts.end())
            counts.append({std::move(category), 1});
        else
            ++counted->second;
    }
    if (counts.isEmpty()) return std::nullopt;
    const auto* best = &counts.first();
    // The list is in order of first appearance and only a strictly higher count replaces the best.
    // With Sports, News, News, Sports both reach 2 and Sports stays.
    for (const auto& counted : counts)
        if (counted.second > best->second) best = &counted;
    return best->first;
}

// Channels sharing a tvg-id are looked up until one gives a category, which then stands for them
// all. `candidates` is indexed without a check, so it needs a flag for every channel.
QHash<QString, QString> guideGenresFor(const EpgGuide& guide, const QList<ChannelPtr>& channels,
                                       const std::vector<bool>& candidates)
{
    QHash<QString, QString> genres;
    for (qsizetype i = 0; i < channels.size(); ++i) {
        if (!candidates[size_t(i)]) continue;
        const std::optional<QString> tvgId = channels[i]->tvgId();
        // A guide id that gave nothing is tried again with the next channel carrying it.
        if (!tvgId || genres.contains(*tvgId)) continue;
        if (std::optional<QString> category = guideCategoryOf(guide, *channels[i]))
            genres.insert(*tvgId, std::move(*category));
    }
    return genres;
}

// Profiles are settled before the guide is asked, since they say which channels are candidates,
// and the organization needs the genres found there. The input has to outlive the call, as the
// helper threads hold references into it.
OrganizeJobResultPtr runOrganizeJob(const OrganizeJobInput& input, std::stop_token stop)
{
    const QList<ChannelPtr>& live = input.playlist->catalog().live;
    auto result = std::make_shared<OrganizeJobResult>();
    // Fresh profiles are stored while the rest of the run goes on; the run waits for it at its end
    // (the thread is joined before what it uses goes, also on an early return).
    std::exception_ptr storeFailure;
    std::jthread storing;

    if (stop.stop_requested()) return nullptr;
    // A count that differs from the live list's rules a profile list out, because profiles are
    // matched to channels by index alone. Kept profiles win over those stored ahead.
    const bool kept = input.keptProfiles && input.keptProfiles->size() == live.size();
    const bool storedAhead = !kept && input.storedProfiles && input.storedProfiles->size() == live.size();
    // Stored profiles are read while the part of the organizing that needs none is done.
    std::future<std::optional<ChannelProfileList>> reading;
    if (!kept && !storedAhead && input.profileStore.read)
        reading = std::async(std::launch::async, [&read = input.profileStore.read, &live] { return read(live); });
    std::optional<PreparedLiveOrganization> prepared;
    // The read still uses the live list and the store's function, so it is waited for before an
    // exception from the preparation leaves.
    try {
        // The run works on a copy, so finish() below is not called on the input's own object.
        if (input.prepared)
            prepared.emplace(*input.prepared);
        else
            prepared.emplace(live, input.edits);
    } catch (...) {
        if (reading.valid()) reading.wait();
        throw;
    }

    // Sources are tried from cheapest to dearest. Asking the future for its result waits for the
    // read and throws again what the read threw; without a future, or with an empty result, the
    // run goes on to classify.
    if (kept) {
        result->profiles = input.keptProfiles;
        result->profileOrigin = OrganizeProfileOrigin::kept;
    } else if (storedAhead) {
        result->profiles = input.storedProfiles;
        result->profileOrigin = OrganizeProfileOrigin::stored;
    } else if (std::optional<ChannelProfileList> stored = reading.valid() ? reading.get() : std::nullopt) {
        result->profiles = std::make_shared<const ChannelProfileList>(std::move(*stored));
        result->profileOrigin = OrganizeProfileOrigin::stored;
    } else {
        if (stop.stop_requested() || input.storedProfilesOnly) return nullptr;
        result->profiles = std::make_shared<const ChannelProfileList>(classifyChannels(live, classifierThreads()));
        result->profileOrigin = OrganizeProfileOrigin::classified;
        // The classifier is not given the token, so a stop made meanwhile is seen here, before a
        // write to the store begins.
        if (stop.stop_requested()) return nullptr;
        // The exception is caught inside the thread because one leaving it would end the program.
        // The function takes no stop token, so once begun the write runs to its end, and an early
        // return below waits for it.
        if (input.profileStore.write)
            storing = std::jthread(
                [&write = input.profileStore.write, &live, &storeFailure, profiles = result->profiles] {
                    try {
                        write(live, *profiles);
                    } catch (...) {
                        storeFailure = std::current_exception();
                    }
                });
    }
    if (stop.stop_requested()) return nullptr;

    result->guideCandidates = organizeJobGuideCandidates(*result->profiles);
    const QHash<QString, QString> guideGenres =
        input.guide ? guideGenresFor(*input.guide, live, result->guideCandidates) : QHash<QString, QString>();
    if (stop.stop_requested()) return nullptr;

    result->organization = prepared->finish(guideGenres, input.deviceCountry, *result->profiles);
    if (stop.stop_requested()) return nullptr;

    result->playlist =
        buildOrganizedPlaylist(*input.playlist, *result->organization, input.dimension, input.label, stop);
    if (!result->playlist) return nullptr;
    // The join has to come before storeFailure is read: it makes the thread's last assignment
    // visible here.
    if (storing.joinable()) storing.join();
    if (storeFailure) std::rethrow_exception(storeFailure);
    return result;
}

// The lambda owns the input and the token, because this function's parameters are gone once it has
// returned the task.
QCoro::Task<OrganizeJobResultPtr> runOrganizeJobOffThread(OrganizeJobInput input, std::stop_token stop)
{
    return runOffThread(
        [input = std::move(input), stop = std::move(stop)] { return runOrganizeJob(input, stop); });
}

// Works in three passes: categories are grouped by label, the copies are made into one flat array,
// and that array is dealt out again to the categories and the live list.
PlaylistPtr buildOrganizedPlaylist(const Playlist& input, const LiveOrganization& organization,
                                   ChannelDimension dimension, const CategoryLabelFunction& label,
                                   std::stop_token stop)
{
    const QList<OrganizedCategory> categories = organization.categories(dimension);
    if (stop.stop_requested()) return nullptr;

    // Categories whose labels are equal become one, at the first one's place.
    QList<std::pair<QString, QList<const OrganizedCategory*>>> groups;
    // Label to index in `groups`. An index stays right while the list grows, where a pointer to an
    // element might not.
    QHash<QString, qsizetype> groupOfLabel;
    for (const OrganizedCategory& category : categories) {
        QString text = label(category.key);
        const auto found = groupOfLabel.constFind(text);
        if (found != groupOfLabel.constEnd()) {
            groups[*found].second.append(&category);
        } else {
            // The size before the append is the new group's index, and the text is put into the
            // hash before it is moved away.
            groupOfLabel.insert(text, groups.size());
            groups.append({std::move(text), {&category}});
        }
    }

    // Every copy to make, in catalogue order, with the label it goes under.
    struct Wanted {
        const LiveEntry* entry;
        const QString* label;
    };
    // Holds pointers into `groups` and into entries owned through `categories`, so neither may
    // change while copies are being made.
    std::vector<Wanted> wanted;
    wanted.reserve(size_t(organization.entries().size()));
    for (const auto& [text, members] : groups)
        for (const OrganizedCategory* member : members)
            for (const LiveEntryPtr& entry : member->entries)
                wanted.push_back({entry.get(), &text});

    // Made in runs on a few threads, each with a builder of its own (a copy depends on its entry
    // alone); the calling thread takes the first run.
    std::vector<ChannelPtr> made(wanted.size());
    // With 10000 copies and at least two threads, 10000 / 4096 gives 2 runs, 0 to 5000 and 5000 to
    // 10000. Fewer than 8192 copies stay on the calling thread, and no copies at all still give
    // one run, which does nothing.
    const qsizetype runs = std::clamp<qsizetype>(qsizetype(wanted.size()) / kOrganizeJobCopiesPerThread, 1,
                                                 organizeJobThreads());
    // Multiplying before dividing makes neighbouring runs meet exactly and differ by at most one
    // item; the last boundary is the full size.
    const auto boundary = [&](qsizetype run) { return qsizetype(wanted.size()) * run / runs; };
    std::atomic<bool> stopped = false;
    std::vector<std::exception_ptr> failures(static_cast<size_t>(runs));
    // Runs write to separate elements of `made` and `failures`, so neither needs a lock. The flag
    // only tells the other runs to give up, hence the relaxed load.
    const auto makeRun = [&](qsizetype run) {
        OrganizedCopyMaker copies;
        for (qsizetype i = boundary(run); i < boundary(run + 1); ++i) {
            if (organizeJobStopsAt(i, stop) || stopped.load(std::memory_order_relaxed)) {
                stopped = true;
                return;
            }
            try {
                made[size_t(i)] = copies.copy(*wanted[size_t(i)].entry->primary(), wanted[size_t(i)].entry->name,
                                              *wanted[size_t(i)].label);
            } catch (...) {
                failures[size_t(run)] = std::current_exception();
                stopped = true;
                return;
            }
        }
    };
    {
        // The end of this block joins the helpers; only after that may their results and failures
        // be read.
        std::vector<std::jthread> helpers;
        for (qsizetype run = 1; run < runs; ++run)
            helpers.emplace_back(makeRun, run);
        makeRun(0);
    }
    // Failures are looked at before the flag, because a failing run sets the flag too and its
    // exception would otherwise end up as a plain null.
    for (const std::exception_ptr& failure : failures)
        if (failure) std::rethrow_exception(failure);
    if (stopped || stop.stop_requested()) return nullptr;

    auto catalog = std::make_shared<Catalog>();
    const Catalog& original = input.catalog();
    // Entries' positions are distinct list indexes.
    std::vector<ChannelPtr> copyAtPosition(size_t(original.live.size()));
    // Walks `made` in step with the loops below, which must visit groups, members and entries in
    // the same order as the loops that filled `wanted`.
    size_t next = 0;
    catalog->liveCategories.reserve(groups.size());
    for (const auto& [text, members] : groups) {
        ChannelCategory category{text, {}};
        for (const OrganizedCategory* member : members) {
            category.items.reserve(category.items.size() + member->entries.size());
            for (const LiveEntryPtr& entry : member->entries) {
                // The pointer is noted by position before it is moved into the category, so the
                // live list and the category share one channel object. A negative position becomes
                // a huge size_t and fails the range test.
                ChannelPtr& copy = made[next++];
                if (size_t(entry->position) < copyAtPosition.size())
                    copyAtPosition[size_t(entry->position)] = copy;
                category.items.append(std::move(copy));
            }
        }
        catalog->liveCategories.append(std::move(category));
    }
    catalog->live.reserve(organization.entries().size());
    qsizetype placed = 0;
    // The live list follows the organization's own order of entries, not the categories' order;
    // the position serves only to find the copy again.
    for (const LiveEntryPtr& entry : organization.entries()) {
        if (organizeJobStopsAt(++placed, stop)) return nullptr;
        ChannelPtr copy = size_t(entry->position) < copyAtPosition.size()
                              ? copyAtPosition[size_t(entry->position)]
                              : nullptr;
        // Every visible entry sits in a category; this only guards against a gap there.
        if (!copy) copy = entry->primary()->withNameAndGroup(entry->name, entry->primary()->group());
        catalog->live.append(std::move(copy));
    }
    catalog->movies = original.movies;
    catalog->movieCategories = original.movieCategories;
    catalog->series = original.series;
    catalog->seriesCategories = original.seriesCategories;
    if (stop.stop_requested()) return nullptr;
    // The channel list handed on is the input's own, so the renamed copies are found through the
    // new catalogue alone.
    return std::make_shared<const Playlist>(input.channels(), input.omitted(), input.epgUrls(),
                                            input.attributes(), input.categoryOrder(), std::move(catalog));
}

QCoro::Task<PlaylistPtr> buildOrganizedPlaylistOffThread(PlaylistPtr input, LiveOrganizationPtr organization,
                                                         ChannelDimension dimension,
                                                         CategoryLabelFunction label, std::stop_token stop)
{
    // The lambda holds both shared pointers, keeping the playlist and the organization alive until
    // the worker is done. Neither may be null, as both are dereferenced there.
    return runOffThread([input = std::move(input), organization = std::move(organization), dimension,
                         label = std::move(label), stop = std::move(stop)] {
        return buildOrganizedPlaylist(*input, *organization, dimension, label, stop);
    });
}
