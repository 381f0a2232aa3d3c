/*
 * Measures an in-memory programme guide on generated data: building it, matching playlist entries
 * to it, querying a screenful, merging, and turning it into JSON and back, with its memory use
 * reported as counters. One default guide and one default playlist are generated on first use and
 * then shared, read-only, by the benchmarks that need them. Those benchmarks fetch them before
 * their timed loop, so generation stays out of the measured time. Results go through
 * DoNotOptimize, which keeps the compiler from dropping the work.
 */
#include "bench/support/guide_generator.h"
#include "bench/support/playlist_generator.h"
#include "core/epg/channel_name.h"
#include "core/epg/json_text_writer.h"
#include "core/models/channel.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

const EpgGuidePtr& bigGuide()
{
    static const EpgGuidePtr guide = generateGuide({});
    return guide;
}

const QList<ChannelPtr>& playlist()
{
    static const QList<ChannelPtr> list = generateChannels({});
    return list;
}

void buildGuide(benchmark::State& state)
{
    for (auto _ : state) {
        // The guide is destroyed at the end of each pass, so freeing it is timed too.
        EpgGuidePtr guide = generateGuide({});
        benchmark::DoNotOptimize(guide->programmeCount());
    }
    // The rate assumes a million programmes per pass; it is not read from the guide, so it must
    // follow the generator's defaults.
    state.SetItemsProcessed(state.iterations() * 1'000'000);
}
BENCHMARK(buildGuide)->Unit(benchmark::kMillisecond)->Iterations(1);

void resolveEveryPlaylistEntry(benchmark::State& state)
{
    const EpgGuide& guide = *bigGuide();
    const QList<ChannelPtr>& entries = playlist();
    qsizetype matched = 0;
    for (auto _ : state) {
        // Reset on each pass, so the counter reports the matches of one pass rather than a sum
        // that grows with the iterations.
        matched = 0;
        for (const ChannelPtr& c : entries)
            matched += guide.resolveChannelId(*c).has_value();
        benchmark::DoNotOptimize(matched);
    }
    state.SetItemsProcessed(state.iterations() * entries.size());
    state.counters["entries"] = double(entries.size());
    state.counters["matched"] = double(matched);
}
BENCHMARK(resolveEveryPlaylistEntry)->Unit(benchmark::kMillisecond);

void normalizeEveryPlaylistName(benchmark::State& state)
{
    const QList<ChannelPtr>& entries = playlist();
    // One string serves every call, so its buffer can be reused between names.
    std::string key;
    for (auto _ : state) {
        size_t total = 0;
        for (const ChannelPtr& c : entries) {
            normalizeChannelName(c->nameView(), key);
            total += key.size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * entries.size());
}
BENCHMARK(normalizeEveryPlaylistName)->Unit(benchmark::kMillisecond);

// One screen of the guide grid: 30 channels, 8 hours from the middle of the week.
void betweenOneGridScreen(benchmark::State& state)
{
    const EpgGuide& guide = *bigGuide();
    // mid() shortens or empties the list when the guide has fewer than 1030 ids, and the benchmark
    // would then query fewer channels.
    const QStringList ids = guide.programmeIds().mid(1000, 30);
    // 24 * 3 + 13 is 85 hours after firstDay, so the window runs from hour 85 to hour 93.
    const EpgTime from = GuideGeneratorOptions{}.firstDay + std::chrono::hours(24 * 3 + 13);
    const EpgTime to = from + std::chrono::hours(8);
    qsizetype shown = 0;
    for (auto _ : state) {
        shown = 0;
        for (const QString& id : ids)
            shown += guide.between(id, from, to).size();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["programmes"] = double(shown);
}
BENCHMARK(betweenOneGridScreen)->Unit(benchmark::kMicrosecond);

void mergeWithASmallerGuide(benchmark::State& state)
{
    const EpgGuidePtr& guide = bigGuide();
    // Static because the library may call this function several times while it settles the
    // iteration count.
    static const EpgGuidePtr other = generateGuide({.channels = 2000, .programmes = 400'000, .seed = 99});
    for (auto _ : state) {
        EpgGuidePtr merged = guide->merge(*other);
        benchmark::DoNotOptimize(merged->programmeCount());
    }
    state.counters["programmes"] = double(guide->programmeCount() + other->programmeCount());
}
BENCHMARK(mergeWithASmallerGuide)->Unit(benchmark::kMillisecond);

void memoryPerProgramme(benchmark::State& state)
{
    const EpgGuide& guide = *bigGuide();
    for (auto _ : state)
        benchmark::DoNotOptimize(guide.recordBytes());
    const double count = double(guide.programmeCount());
    state.counters["record_bytes_per_programme"] = double(guide.recordBytes()) / count;
    state.counters["text_bytes_per_programme"] = double(guide.textBytes()) / count;
}
// The counters are the result here, so one pass is enough.
BENCHMARK(memoryPerProgramme)->Iterations(1);

void writeJson(benchmark::State& state)
{
    const EpgGuide& guide = *bigGuide();
    size_t size = 0;
    for (auto _ : state) {
        ByteArraySink sink;
        guide.toJson(sink);
        size = size_t(sink.bytes().size());
        benchmark::DoNotOptimize(size);
    }
    // The size of the last pass stands for all of them, since the guide does not change.
    state.SetBytesProcessed(qint64(state.iterations()) * qint64(size));
    state.counters["json_bytes_per_programme"] = double(size) / double(guide.programmeCount());
}
BENCHMARK(writeJson)->Unit(benchmark::kMillisecond);

void readJson(benchmark::State& state)
{
    // Serialized before the loop, so only parsing and freeing the guide are timed.
    const QByteArray json = bigGuide()->toJson();
    for (auto _ : state) {
        EpgGuide guide = EpgGuide::fromJson(json);
        benchmark::DoNotOptimize(guide.programmeCount());
    }
    state.SetBytesProcessed(qint64(state.iterations()) * json.size());
}
BENCHMARK(readJson)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
