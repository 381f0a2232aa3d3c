#include "core/organize/live_list_ahead.h"

#include "core/organize/profile_cache_json.h"
#include "core/util/release_off_thread.h"

#include <QThreadPool>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

struct LiveListAhead::State {
    State(ChannelEdits edits, StoredProfilesSource source) : edits(std::move(edits)), storedSource(std::move(source))
    {
        pool.setMaxThreadCount(2);
        // A read that stops handing runs over leaves no thread waiting.
        pool.setExpiryTimeout(200);
    }

    ChannelEdits edits;
    StoredProfilesSource storedSource;
    // The stored profiles once the work has them; set on the pool, read once it is done.
    std::shared_ptr<const StoredProfiles> stored;
    std::atomic<bool> storedTaken = false;
    QThreadPool pool;
    std::mutex mutex;
    // Made on the pool before the first run is worked out: the decoding thread never waits for it.
    std::optional<LiveChannelsAhead> channels;
    std::once_flag made;
    qsizetype most = -1;
    qsizetype next = 0; // the list index the next run starts at
    bool broken = false;
    bool finished = false;
    struct Run {
        qsizetype from;
        QList<ChannelPtr> channels;
        ChannelsFingerprintPart fingerprint;
    };
    std::vector<Run> done;
};

LiveListAhead::LiveListAhead(ChannelEdits edits, StoredProfilesSource stored)
    : m_state(std::make_shared<State>(std::move(edits), std::move(stored)))
{
}

LiveListAhead::~LiveListAhead()
{
    m_state->pool.clear();
    m_state->pool.waitForDone();
}

void LiveListAhead::add(qsizetype most, qsizetype from, const QList<ChannelPtr>& run)
{
    State& state = *m_state;
    {
        const std::lock_guard lock(state.mutex);
        if (state.broken || state.finished) return;
        if (state.most < 0) state.most = most;
        if (most != state.most || from != state.next || run.size() > most - from) {
            state.broken = true;
            return;
        }
        state.next = from + run.size();
    }
    // The state outlives the pool's work: the pool is its member and is waited for first.
    state.pool.start([&state, from, run] {
        try {
            std::call_once(state.made, [&state] { state.channels.emplace(state.edits); });
            // Grouped by name from the first run that finds the stored profiles read.
            if (state.storedSource && !state.storedTaken.load(std::memory_order_acquire)) {
                if (std::shared_ptr<const StoredProfiles> stored = state.storedSource();
                    stored && !state.storedTaken.exchange(true)) {
                    state.stored = stored;
                    state.channels->nameWith(std::shared_ptr<const ChannelProfileList>(stored, &stored->profiles));
                }
            }
            state.channels->read(from, run);
            const ChannelsFingerprintPart fingerprint = fingerprintPart(run);
            const std::lock_guard lock(state.mutex);
            state.done.push_back(State::Run{from, run, fingerprint});
        } catch (...) {
            const std::lock_guard lock(state.mutex);
            state.broken = true;
        }
    });
}

std::optional<LiveListAhead::Ready> LiveListAhead::finish(const QList<ChannelPtr>& live)
{
    State& state = *m_state;
    {
        const std::lock_guard lock(state.mutex);
        if (state.finished) return std::nullopt;
        state.finished = true;
    }
    state.pool.waitForDone();
    // Nothing else touches the state from here on.
    if (state.broken || !state.channels || state.next != live.size()) return std::nullopt;
    std::sort(state.done.begin(), state.done.end(),
              [](const State::Run& a, const State::Run& b) { return a.from < b.from; });
    std::vector<ChannelsFingerprintPart> parts;
    parts.reserve(state.done.size());
    qsizetype at = 0;
    for (const State::Run& run : state.done) {
        if (run.from != at) return std::nullopt;
        for (const ChannelPtr& channel : run.channels)
            if (channel != live[at++]) return std::nullopt;
        parts.push_back(run.fingerprint);
    }
    if (at != live.size()) return std::nullopt;
    // The runs' hold on every channel goes on a worker: the list read holds them.
    releaseOffThread(std::exchange(state.done, {}));
    try {
        Ready ready{std::make_shared<PreparedLiveOrganization>(live, *state.channels),
                    fingerprintOfParts(parts, live.size()), nullptr};
        if (state.stored && state.stored->profiles.size() == live.size() &&
            state.stored->fingerprint == ready.fingerprint)
            ready.profiles = std::shared_ptr<const ChannelProfileList>(state.stored, &state.stored->profiles);
        return ready;
    } catch (const std::logic_error&) {
        return std::nullopt;
    }
}
