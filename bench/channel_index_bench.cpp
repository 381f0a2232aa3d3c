// The channel index on a generated 300,000-entry provider playlist (parsed as the program parses
// it: about 60 % live channels, 30 % movies, 10 % episodes). Searches are timed per query once
// the index has lowered its titles; worker jobs (search titles, key table, series maps) are
// timed whole, with heap_per_entry the memory they keep; "walk" is containsChannel before the
// key table exists, on the calling thread.
#include "bench/support/m3u_playlist_generator.h"
#include "core/lists/channel_index.h"
#include "core/lists/search_capped.h"
#include "core/lists/search_titles.h"
#include "core/m3u/m3u_chunked_parser.h"
#include "core/models/library_keys.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThreadPool>

#include <benchmark/benchmark.h>

#include <malloc.h>

namespace {

constexpr int kEntries = 300000;
const IndexLabels kLabels{"en", "All channels", "All movies", "All series", "Uncategorized"};

PlaylistPtr playlist()
{
    static const PlaylistPtr parsed = [] {
        M3uChunkedParser parser;
        parser.add(generateM3uPlaylist(kEntries));
        return parser.finish();
    }();
    return parsed;
}

qint64 heapBytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

template <typename T> T await(QCoro::Task<T> task)
{
    std::optional<T> result;
    auto wrapper = [](QCoro::Task<T> t, std::optional<T>* out) -> QCoro::Task<void> {
        *out = co_await std::move(t);
    };
    auto running = wrapper(std::move(task), &result);
    QEventLoop loop;
    while (!result)
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return *result;
}

// A query per shape of search: matches everywhere (stops at the cap at once), a common pair of
// words, a rare pair, digits (number first), and three that read every title: nothing at all,
// two common letters never side by side, common letters with few matches, and short or long
// words that users type and few titles hold.
const char* const kQueries[] = {"a",   "es: sport", "noticias niños", "1999", "4k", "zzzz", "ae",
                                "e e", "tv",        "breaking bad"};
constexpr int kLastQuery = int(std::size(kQueries)) - 1;

// Times `search(query)` over `entries` items with the query of the benchmark's argument.
template <typename Search> void timeQueries(benchmark::State& state, qsizetype entries, Search&& search)
{
    const QString query = QString::fromUtf8(kQueries[state.range(0)]);
    SearchResult<ChannelPtr> result;
    for (auto _ : state) {
        result = search(query);
        benchmark::DoNotOptimize(result.items.size());
    }
    state.SetLabel(kQueries[state.range(0)]);
    state.counters["entries"] = double(entries);
    state.counters["results"] = double(result.items.size());
    state.counters["capped"] = result.capped ? 1 : 0;
}

// Every entry's title, lowered once: the search the index runs, over all 300,000 entries.
void searchAllEntries(benchmark::State& state)
{
    const QList<ChannelPtr>& all = playlist()->channels();
    const SearchTitles titles =
        SearchTitles::lowerCasedOf(all.size(), [&](qsizetype i) { return all[i]->name(); });
    timeQueries(state, all.size(), [&](const QString& query) {
        return titles.search(all, query, [](qsizetype k) { return k; });
    });
}
BENCHMARK(searchAllEntries)->DenseRange(0, kLastQuery)->Unit(benchmark::kMillisecond);

// The "all channels" category through the index (the live channels of the playlist).
void searchIndexed(benchmark::State& state)
{
    const auto index = ChannelIndex::create(playlist(), kLabels);
    await(index->warmSearch());
    const QList<ChannelPtr>& all = index->live()[0].items;
    timeQueries(state, all.size(), [&](const QString& query) { return index->search(all, query); });
}
BENCHMARK(searchIndexed)->DenseRange(0, kLastQuery)->Unit(benchmark::kMillisecond);

// One category of the live channels.
void searchIndexedCategory(benchmark::State& state)
{
    const auto index = ChannelIndex::create(playlist(), kLabels);
    await(index->warmSearch());
    const QList<ChannelPtr>& items = index->live()[1].items;
    for (auto _ : state) {
        auto result = index->search(items, u"ae");
        benchmark::DoNotOptimize(result.items.size());
    }
    state.counters["entries"] = double(items.size());
}
BENCHMARK(searchIndexedCategory)->Unit(benchmark::kMicrosecond);

// The same search lower-casing every title as it goes: what a search costs without the index
// (a list the index does not know, or a big playlist's search before its titles are lowered).
void searchLoweringEachTitle(benchmark::State& state)
{
    const QList<ChannelPtr>& all = playlist()->channels();
    const QString query = QString::fromUtf8(kQueries[state.range(0)]);
    for (auto _ : state) {
        auto result = searchCapped(all, query, [](const ChannelPtr& c) { return c->nameView(); });
        benchmark::DoNotOptimize(result.items.size());
    }
    state.SetLabel(kQueries[state.range(0)]);
    state.counters["entries"] = double(all.size());
}
BENCHMARK(searchLoweringEachTitle)->DenseRange(0, kLastQuery)->Unit(benchmark::kMillisecond);

// Worker time to lower-case every title once (and find each category's place among them), and
// the memory that keeps.
void warmSearchTitles(benchmark::State& state)
{
    for (auto _ : state) {
        const qint64 heapBefore = heapBytesInUse();
        const auto index = ChannelIndex::create(playlist(), kLabels);
        benchmark::DoNotOptimize(await(index->warmSearch()));
        state.counters["heap_per_entry"] = double(heapBytesInUse() - heapBefore) / kEntries;
    }
}
BENCHMARK(warmSearchTitles)->Iterations(3)->Unit(benchmark::kMillisecond);

// The first prefetch of a big index: builds the key table on a worker, then looks keys up.
void prefetchFirstKeys(benchmark::State& state)
{
    const PlaylistPtr list = playlist();
    QStringList keys;
    for (int i = 0; i < 60; ++i)
        keys.append(contentKey(*list->channels()[i * 4999]));
    for (auto _ : state) {
        const qint64 heapBefore = heapBytesInUse();
        const auto index = ChannelIndex::create(list, kLabels);
        benchmark::DoNotOptimize(await(index->prefetch(keys)));
        state.counters["heap_per_entry"] = double(heapBytesInUse() - heapBefore) / kEntries;
    }
}
BENCHMARK(prefetchFirstKeys)->Iterations(3)->Unit(benchmark::kMillisecond);

// containsChannel on the UI thread: before the key table exists (a walk over every entry, as
// the entry looked for is not there) and with it.
void containsChannel(benchmark::State& state)
{
    const PlaylistPtr list = playlist();
    ChannelFields fields = list->channels().last()->fields();
    fields.url = QStringLiteral("http://backup.example.org/series/someone/secret/9999999.mkv");
    const ChannelPtr missing = Channel::create(fields);
    const auto index = ChannelIndex::create(list, kLabels);
    if (state.range(0)) {
        index->containsChannel(*missing);
        QThreadPool::globalInstance()->waitForDone();
    }
    std::shared_ptr<ChannelIndex> fresh;
    for (auto _ : state) {
        if (!state.range(0)) {
            state.PauseTiming();
            QThreadPool::globalInstance()->waitForDone();
            fresh = ChannelIndex::create(list, kLabels);
            fresh->isBig();
            state.ResumeTiming();
            benchmark::DoNotOptimize(fresh->containsChannel(*missing));
        } else {
            benchmark::DoNotOptimize(index->containsChannel(*missing));
        }
    }
    QThreadPool::globalInstance()->waitForDone();
    state.SetLabel(state.range(0) ? "key table" : "walk");
}
BENCHMARK(containsChannel)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Worker time of the series maps.
void warmShows(benchmark::State& state)
{
    for (auto _ : state) {
        const auto index = ChannelIndex::create(playlist(), kLabels);
        benchmark::DoNotOptimize(await(index->warmShows()));
    }
}
BENCHMARK(warmShows)->Iterations(3)->Unit(benchmark::kMillisecond);

// What stays on the UI thread for a big index: labelled lists, adult groups, safe lists.
void firstUseOnTheUiThread(benchmark::State& state)
{
    for (auto _ : state) {
        const auto index = ChannelIndex::create(playlist(), kLabels);
        benchmark::DoNotOptimize(index->live().size() + index->movies().size() + index->series().size());
        benchmark::DoNotOptimize(index->liveSafe().size() + index->isBig());
    }
}
BENCHMARK(firstUseOnTheUiThread)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
