// Classifying the live channels of a big provider list, as the organizer does for every list it
// shows: channels per second on one core, how often a group title comes from the cache, and the
// bytes the held profiles cost per channel, texts included.
#include <benchmark/benchmark.h>

#include "bench/support/playlist_generator.h"
#include "core/organize/channel_classifier.h"

namespace {

constexpr int kChannels = 300000;

const QList<ChannelPtr>& liveChannels()
{
    static const QList<ChannelPtr> channels = generateChannels(PlaylistGeneratorOptions{
        .entries = kChannels, .liveShare = 1.0, .movieShare = 0, .organizerLive = true});
    return channels;
}

void classifyLiveList(benchmark::State& state)
{
    const QList<ChannelPtr>& channels = liveChannels();
    qsizetype bytes = 0;
    for (auto _ : state) {
        const ChannelProfileList profiles = classifyChannels(channels);
        bytes = profiles.heldBytes();
        benchmark::DoNotOptimize(profiles);
    }
    state.counters["channels_per_s"] =
        benchmark::Counter(double(channels.size()), benchmark::Counter::kIsIterationInvariantRate);
    state.counters["bytes_per_channel"] = double(bytes) / double(channels.size());

    // The group cache's hit rate over one run.
    ChannelClassifier classifier;
    for (const ChannelPtr& channel : channels)
        classifier.classify(*channel);
    state.counters["group_hit_rate"] = double(classifier.groupHits()) / double(classifier.groupLookups());
    state.counters["distinct_groups"] = double(classifier.cachedGroupCount());
}
BENCHMARK(classifyLiveList)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
