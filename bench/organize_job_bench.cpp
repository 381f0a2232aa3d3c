// The organizing job on a big provider list, from the worker's start to its result: classified
// afresh (and the profile file written), with profiles from that file, with profiles kept from
// an earlier run (after an edit), and only the catalogue of another dimension; then the time of
// each stage from the file, and the memory its result keeps. Timed runs go on a heap that
// already holds the pages a run needs (see HeldHeap), filled by one untimed run; freeing the
// previous result is not timed (the program frees it on the UI thread). cold_ms is the first
// run on fresh memory.
#include <benchmark/benchmark.h>

#include "app/organize/organizer_profile_cache.h"
#include "bench/support/playlist_generator.h"
#include "bench/support/process_memory.h"
#include "core/organize/live_organizer.h"
#include "core/organize/organize_job.h"
#include "core/organize/profile_cache_json.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <chrono>
#include <ctime>
#include <malloc.h>

namespace {

constexpr int kJobChannels = 300000;
const QString kJobCacheKey = QStringLiteral("bench_0123456789ab");

struct OrganizeJobBenchState {
    PlaylistPtr playlist;
    QTemporaryDir folder;
    std::shared_ptr<FileOrganizerProfileCache> cache;
};

OrganizeJobBenchState& jobState()
{
    static OrganizeJobBenchState* state = [] {
        auto made = new OrganizeJobBenchState;
        made->playlist = std::make_shared<const Playlist>(generateChannels(PlaylistGeneratorOptions{
            .entries = kJobChannels, .liveShare = 1.0, .movieShare = 0, .organizerLive = true}));
        made->playlist->catalog();
        made->cache = std::make_shared<FileOrganizerProfileCache>(made->folder.path());
        return made;
    }();
    return *state;
}

OrganizeJobInput jobBenchInput(bool withStore)
{
    OrganizeJobBenchState& state = jobState();
    OrganizeJobInput input;
    input.playlist = state.playlist;
    input.deviceCountry = QStringLiteral("MX");
    input.label = [](const QString& key) { return key.section(':', 1); };
    if (withStore) {
        const auto cache = state.cache;
        input.profileStore.read = [cache](const QList<ChannelPtr>& channels) {
            return cache->read(kJobCacheKey, channels);
        };
        input.profileStore.write = [cache](const QList<ChannelPtr>& channels,
                                           const ChannelProfileList& profiles) {
            cache->write(kJobCacheKey, channels, profiles);
        };
    }
    return input;
}

void reportJob(benchmark::State& state, const OrganizeJobResult& result)
{
    state.counters["channels"] = double(kJobChannels);
    state.counters["entries"] = double(result.organization->entries().size());
    state.counters["categories"] = double(result.playlist->catalog().liveCategories.size());
}

double jobMillisecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The first run on memory given back to the system (every big block a fresh mapping), then the
// timed runs on a held heap after one untimed run. `prepare` runs untimed before each run.
// Gives the last result.
template <class Run, class Prepare>
auto timeJobRuns(benchmark::State& state, Run run, Prepare prepare) -> decltype(run())
{
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    resetPeakMemory();
    prepare();
    const auto coldStart = std::chrono::steady_clock::now();
    auto result = run();
    state.counters["cold_ms"] = jobMillisecondsSince(coldStart);
    result.reset();
    const HeldHeap heap;
    if (!heap.held()) {
        state.SkipWithError("the allocator refused to keep freed memory");
        return nullptr;
    }
    prepare();
    run().reset();
    for (auto _ : state) {
        state.PauseTiming();
        result.reset();
        prepare();
        state.ResumeTiming();
        result = run();
    }
    return result;
}

void organizeJobFresh(benchmark::State& state)
{
    OrganizeJobInput input = jobBenchInput(true);
    const OrganizeJobResultPtr result = timeJobRuns(
        state, [&] { return runOrganizeJob(input); },
        [] { QFile::remove(jobState().cache->pathFor(kJobCacheKey)); });
    if (!result) return;
    reportJob(state, *result);
    state.counters["file_bytes"] = double(QFileInfo(jobState().cache->pathFor(kJobCacheKey)).size());
}
BENCHMARK(organizeJobFresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void organizeJobFromFile(benchmark::State& state)
{
    OrganizeJobInput input = jobBenchInput(true);
    runOrganizeJob(input);
    const OrganizeJobResultPtr result = timeJobRuns(
        state,
        [&] {
            OrganizeJobResultPtr made = runOrganizeJob(input);
            if (made->profileOrigin != OrganizeProfileOrigin::stored) state.SkipWithError("file not used");
            return made;
        },
        [] {});
    if (!result) return;
    reportJob(state, *result);
}
BENCHMARK(organizeJobFromFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void organizeJobKeptProfiles(benchmark::State& state)
{
    OrganizeJobInput input = jobBenchInput(false);
    input.keptProfiles = runOrganizeJob(input)->profiles;
    const OrganizeJobResultPtr result = timeJobRuns(state, [&] { return runOrganizeJob(input); }, [] {});
    if (!result) return;
    reportJob(state, *result);
}
BENCHMARK(organizeJobKeptProfiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void organizeJobAnotherDimension(benchmark::State& state)
{
    const OrganizeJobInput input = jobBenchInput(false);
    const OrganizeJobResultPtr kept = runOrganizeJob(input);
    const PlaylistPtr built = timeJobRuns(
        state,
        [&] {
            return buildOrganizedPlaylist(*input.playlist, *kept->organization, ChannelDimension::country,
                                          input.label);
        },
        [] {});
    if (built) state.counters["categories"] = double(built->catalog().liveCategories.size());
}
BENCHMARK(organizeJobAnotherDimension)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// The stages of a run from the file, each on its own (mean wall and CPU milliseconds of the
// calling thread): the channels' fingerprint, the file read (the fingerprint worked out
// meanwhile), the organization, the categories of a dimension, and the organized catalogue
// (categories included).
void organizeJobStages(benchmark::State& state)
{
    OrganizeJobBenchState& job = jobState();
    const OrganizeJobInput input = jobBenchInput(true);
    runOrganizeJob(input);
    const QList<ChannelPtr>& live = input.playlist->catalog().live;
    const HeldHeap heap;
    if (!heap.held()) {
        state.SkipWithError("the allocator refused to keep freed memory");
        return;
    }
    struct Stage {
        const char* name;
        double wallMs = 0;
        double cpuMs = 0;
    };
    Stage stages[] = {{"fingerprint"}, {"read"}, {"organize"}, {"categories"}, {"build"}};
    const auto cpuNow = [] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
    };
    const auto timed = [&](Stage& stage, auto work) {
        const double cpu = cpuNow();
        const auto start = std::chrono::steady_clock::now();
        auto made = work();
        stage.wallMs += jobMillisecondsSince(start);
        stage.cpuMs += cpuNow() - cpu;
        return made;
    };
    int runs = -1; // the first one fills the heap
    for (auto _ : state) {
        if (runs == 0)
            for (Stage& stage : stages)
                stage.wallMs = stage.cpuMs = 0;
        ++runs;
        timed(stages[0], [&] { return fingerprintChannels(live); });
        const std::optional<ChannelProfileList> profiles =
            timed(stages[1], [&] { return job.cache->read(kJobCacheKey, live); });
        if (!profiles) {
            state.SkipWithError("file not used");
            return;
        }
        LiveOrganizationPtr organization = timed(stages[2], [&] {
            return organizeLive(live, input.edits, {}, input.deviceCountry, *profiles);
        });
        timed(stages[3], [&] { return organization->categories(input.dimension); });
        timed(stages[4], [&] {
            return buildOrganizedPlaylist(*input.playlist, *organization, input.dimension, input.label);
        });
    }
    for (const Stage& stage : stages) {
        state.counters[std::string(stage.name) + "_ms"] = stage.wallMs / std::max(runs, 1);
        state.counters[std::string(stage.name) + "_cpu_ms"] = stage.cpuMs / std::max(runs, 1);
    }
}
BENCHMARK(organizeJobStages)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(6);

// What the job's result keeps (profiles, organization, organized playlist) beyond the list it
// was given, per live channel.
void organizeJobHeldBytes(benchmark::State& state)
{
    const OrganizeJobInput input = jobBenchInput(false);
    double perChannel = 0;
    for (auto _ : state) {
        const qint64 before = resetPeakMemory();
        OrganizeJobResultPtr result = runOrganizeJob(input);
        // Trimmed again, so what the run freed is not counted.
        perChannel = double(resetPeakMemory() - before) / double(kJobChannels);
        state.PauseTiming();
        result.reset();
        state.ResumeTiming();
    }
    state.counters["held_bytes_per_channel"] = perChannel;
}
BENCHMARK(organizeJobHeldBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

BENCHMARK_MAIN();
