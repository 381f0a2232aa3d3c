/*
 * Times building a catalog and deriving library keys from 300,000 generated entries, and measures
 * the memory a playlist and its catalog hold. The timed benchmarks share one list, built on first
 * use and fetched before their loops so that generating it is never timed. The memory benchmark
 * builds its own playlist inside the loop, because it reads the sizes before and after each stage
 * and reports the differences per entry.
 */
#include "bench/support/m3u_playlist_generator.h"
#include "bench/support/playlist_generator.h"
#include "core/m3u/m3u_chunked_parser.h"
#include "core/models/catalog.h"
#include "core/models/episode_title.h"
#include "core/models/library_keys.h"
#include "core/models/playlist.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int kEntries = 300000;

const QList<ChannelPtr>& channels()
{
    static const QList<ChannelPtr> list = generateChannels({.entries = kEntries});
    return list;
}

void catalogFromChannels(benchmark::State& state)
{
    const QList<ChannelPtr>& entries = channels();
    QStringList order;
    // Argument 0 leaves the order empty and argument 1 fills it, so the two runs differ only in
    // the order handed to the catalog.
    if (state.range(0) != 0) {
        // A panel's category list: every group name, in an order of its own.
        const Catalog probe = Catalog::fromChannels(entries, {});
        // Prepending reverses the probe's sequence: live categories A and B, then movie category
        // C, give C, B, A. A name found in both lists is added twice, and a category without a
        // name adds an empty string.
        for (const auto* list : {&probe.liveCategories, &probe.movieCategories})
            for (const auto& c : *list)
                order.prepend(c.name.value_or(QString()));
    }
    for (auto _ : state) {
        Catalog catalog = Catalog::fromChannels(entries, order);
        benchmark::DoNotOptimize(catalog.series.size());
    }
    state.SetItemsProcessed(state.iterations() * entries.size());
    state.counters["order_names"] = double(order.size());
}
BENCHMARK(catalogFromChannels)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void contentKeyOfEveryEntry(benchmark::State& state)
{
    const QList<ChannelPtr>& entries = channels();
    for (auto _ : state) {
        // Adding up the key lengths gives every key a visible use, so the compiler cannot drop the
        // calls.
        qsizetype total = 0;
        for (const ChannelPtr& c : entries)
            total += contentKey(*c).size();
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * entries.size());
}
BENCHMARK(contentKeyOfEveryEntry)->Unit(benchmark::kMillisecond);

void showKeyOfEveryEpisode(benchmark::State& state)
{
    const QList<ChannelPtr>& entries = channels();
    for (auto _ : state) {
        qsizetype total = 0;
        for (const ChannelPtr& c : entries) {
            // A name that does not parse adds nothing to the total, but the attempt is timed and
            // its entry still counts as an item, so the rate is per entry, not per episode.
            if (const auto parsed = parseEpisodeTitle(c->name())) total += showKey(parsed->title).size();
        }
        benchmark::DoNotOptimize(total);
    }
    state.SetItemsProcessed(state.iterations() * entries.size());
}
BENCHMARK(showKeyOfEveryEpisode)->Unit(benchmark::kMillisecond);

// Memory held by a playlist, and what its catalog adds: range 0 builds the generated
// entries directly, range 1 parses a generated provider playlist as the parse worker does.
void memoryPerEntry(benchmark::State& state)
{
    for (auto _ : state) {
        const qint64 heapBefore = heapBytesInUse();
        const qint64 residentBefore = residentBytes();
        PlaylistPtr playlist;
        if (state.range(0) == 0) {
            playlist = std::make_shared<const Playlist>(generateChannels({.entries = kEntries}));
        } else {
            M3uChunkedParser parser(std::nullopt, {});
            parser.add(generateM3uPlaylist(kEntries));
            playlist = parser.finish();
        }
        // Read after the branch closes: the parser and the playlist text are destroyed by then, so
        // the heap difference leaves them out. Resident memory can still include pages the
        // allocator has kept.
        const qint64 heapPlaylist = heapBytesInUse();
        const qint64 residentPlaylist = residentBytes();
        // Must stay between the two pairs of readings, as whatever this call allocates and keeps
        // is reported as the catalog's share.
        benchmark::DoNotOptimize(playlist->catalog().live.size());
        const qint64 heapCatalog = heapBytesInUse();
        const qint64 residentCatalog = residentBytes();
        const double entries = double(playlist->channels().size());
        state.counters["heap_per_entry"] = double(heapPlaylist - heapBefore) / entries;
        state.counters["resident_per_entry"] = double(residentPlaylist - residentBefore) / entries;
        state.counters["catalog_heap_per_entry"] = double(heapCatalog - heapPlaylist) / entries;
        state.counters["catalog_resident_per_entry"] = double(residentCatalog - residentPlaylist) / entries;
        // The size of the object alone, without heap memory its members own.
        state.counters["channel_object_bytes"] = double(sizeof(Channel));
    }
}
// One iteration only: a second pass could reuse pages kept from the first and show too little
// resident growth.
BENCHMARK(memoryPerEntry)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
