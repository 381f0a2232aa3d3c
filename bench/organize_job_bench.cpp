// The organizing job on a big provider list, from the worker's start to its result: classified
// afresh (and the profile file written), with profiles from that file, with profiles kept from
// an earlier run (after an edit), and only the catalogue of another dimension; then the memory
// its result keeps.
#include <benchmark/benchmark.h>

#include "app/app/organizer_profile_cache.h"
#include "bench/support/playlist_generator.h"
#include "bench/support/process_memory.h"
#include "core/organize/organize_job.h"

#include <QFileInfo>
#include <QTemporaryDir>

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

void organizeJobFresh(benchmark::State& state)
{
    OrganizeJobInput input = jobBenchInput(true);
    OrganizeJobResultPtr result;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(jobState().cache->pathFor(kJobCacheKey));
        state.ResumeTiming();
        result = runOrganizeJob(input);
    }
    reportJob(state, *result);
    state.counters["file_bytes"] = double(QFileInfo(jobState().cache->pathFor(kJobCacheKey)).size());
}
BENCHMARK(organizeJobFresh)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void organizeJobFromFile(benchmark::State& state)
{
    OrganizeJobInput input = jobBenchInput(true);
    runOrganizeJob(input);
    OrganizeJobResultPtr result;
    for (auto _ : state) {
        result = runOrganizeJob(input);
        if (result->profileOrigin != OrganizeProfileOrigin::stored) state.SkipWithError("file not used");
    }
    reportJob(state, *result);
}
BENCHMARK(organizeJobFromFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void organizeJobKeptProfiles(benchmark::State& state)
{
    OrganizeJobInput input = jobBenchInput(false);
    input.keptProfiles = runOrganizeJob(input)->profiles;
    OrganizeJobResultPtr result;
    for (auto _ : state)
        result = runOrganizeJob(input);
    reportJob(state, *result);
}
BENCHMARK(organizeJobKeptProfiles)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void organizeJobAnotherDimension(benchmark::State& state)
{
    const OrganizeJobInput input = jobBenchInput(false);
    const OrganizeJobResultPtr kept = runOrganizeJob(input);
    PlaylistPtr built;
    for (auto _ : state)
        built = buildOrganizedPlaylist(*input.playlist, *kept->organization, ChannelDimension::country,
                                       input.label);
    state.counters["categories"] = double(built->catalog().liveCategories.size());
}
BENCHMARK(organizeJobAnotherDimension)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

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
