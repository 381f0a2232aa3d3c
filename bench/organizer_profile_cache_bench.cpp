// The organizer's profile cache file for a big provider list: writing the profiles of 300,000
// live channels (JSON text and gzip), reading them back straight into profiles, and the file's
// size per channel.
#include <benchmark/benchmark.h>

#include "app/organize/organizer_profile_cache.h"
#include "bench/support/playlist_generator.h"
#include "core/organize/channel_classifier.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

constexpr int kCachedChannels = 300000;
// Both benchmarks use this one key in the one shared folder, so they write and read the same file.
const QString kCacheKey = QStringLiteral("bench_0123456789ab");

struct ProfileCacheBenchInput {
    QList<ChannelPtr> channels;
    ChannelProfileList profiles;
};

// Built on the first call and kept for the whole process, so generating and classifying the
// channels happens once. Each benchmark calls it before its loop, which keeps that work out of the
// timing.
const ProfileCacheBenchInput& profileCacheInput()
{
    static const ProfileCacheBenchInput input = [] {
        ProfileCacheBenchInput made;
        made.channels = generateChannels(PlaylistGeneratorOptions{
            .entries = kCachedChannels, .liveShare = 1.0, .movieShare = 0, .organizerLive = true});
        made.profiles = classifyChannels(made.channels);
        return made;
    }();
    return input;
}

QTemporaryDir& profileCacheFolder()
{
    // Static so that the folder outlives both benchmarks; QTemporaryDir deletes it when the
    // process ends.
    static QTemporaryDir folder;
    return folder;
}

void writeProfileCache(benchmark::State& state)
{
    const ProfileCacheBenchInput& input = profileCacheInput();
    const FileOrganizerProfileCache cache(profileCacheFolder().path());
    for (auto _ : state)
        cache.write(kCacheKey, input.channels, input.profiles);
    const double size = double(QFileInfo(cache.pathFor(kCacheKey)).size());
    // Decimal megabytes: a file of 30,000,000 bytes gives 30 here and, over 300,000 channels, 100
    // bytes per channel.
    state.counters["file_MB"] = size / 1e6;
    state.counters["file_bytes_per_channel"] = size / double(input.channels.size());
}
BENCHMARK(writeProfileCache)->Unit(benchmark::kMillisecond)->UseRealTime();

void readProfileCache(benchmark::State& state)
{
    const ProfileCacheBenchInput& input = profileCacheInput();
    const FileOrganizerProfileCache cache(profileCacheFolder().path());
    // Written here, untimed, so that this benchmark also works when a filter runs it alone.
    cache.write(kCacheKey, input.channels, input.profiles);
    for (auto _ : state) {
        // Declared inside the loop, so freeing the profiles counts in each iteration's time.
        std::optional<ChannelProfileList> read = cache.read(kCacheKey, input.channels);
        if (!read || read->size() != input.channels.size()) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(readProfileCache)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
