// Parses a generated 300,000-entry playlist fed in 64 KiB chunks, as the parse worker does.
// Times are processor time. Counters: entries/s and bytes/s of warm parses, each on a heap that
// already holds the pages a parse needs (see HeldHeap); cold_ms, the time of a first parse on fresh
// memory; parse_peak_MB, the peak resident memory of that parse above what the process held
// before it (peak_B_per_entry per entry; text_B_per_entry is the text's size per entry), and
// text_ratio, that peak over the text size; process_ratio, the whole process's
// peak (text included) over the text size; faults_per_parse, the minor page faults of a timed
// parse (and of freeing its entries): near zero when every parse runs on pages already held;
// min_cpu_ms, the processor time of the calling thread in the fastest timed parse, the figure to
// compare on a busy machine; a big list is read on two threads, so beside it min_wall_ms, the
// fastest parse in wall time (what a user waits for), and min_process_cpu_ms, the fastest in
// processor time of the whole process (both threads). OneThread rows read the same list on one
// thread. OneGroup reads a
// list with all entries in one group, and OneGroupPerEntryTraits the same list with a catch-up template and a
// user agent of its own on every live channel: the second should stay near the first per entry.
// Their OneThread rows read them on one thread: the same work whichever thread reads which part,
// for counting instructions. PerEntryTraitsAgainstOneGroup parses the two in turn and gives the
// ratio of their fastest parses.
// "--write-list=PATH" writes the generated list that the plain rows parse to PATH, for parsing
// the very same text elsewhere (scripts/bench-js-peer.sh).
#include "bench/support/m3u_playlist_generator.h"
#include "bench/support/process_memory.h"
#include "core/m3u/m3u_chunked_parser.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <ctime>
#include <malloc.h>
#include <map>
#include <tuple>

namespace {

constexpr int kEntries = 300000;
constexpr qsizetype kChunk = 64 * 1024;

enum class ListShape { plain, oneGroup, oneGroupPerEntryTraits };

const QByteArray& playlistText(ListShape shape)
{
    switch (shape) {
    case ListShape::oneGroup: {
        static const QByteArray text = generateM3uPlaylist(kEntries, 1, M3uPlaylistVariety{.oneGroup = true});
        return text;
    }
    case ListShape::oneGroupPerEntryTraits: {
        static const QByteArray text = generateM3uPlaylist(
            kEntries, 1,
            M3uPlaylistVariety{.perEntryCatchupSources = true, .perEntryUserAgents = true, .oneGroup = true});
        return text;
    }
    case ListShape::plain:
        break;
    }
    static const QByteArray text = generateM3uPlaylist(kEntries);
    return text;
}

double processCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// One parse of the whole text: the playlist and the number of entries built.
std::pair<PlaylistPtr, qint64> parseOnce(const QByteArray& text, bool withSink, bool oneThread)
{
    qint64 streamed = 0;
    M3uAccumulator::Sink sink;
    if (withSink) sink = [&streamed](const ChannelPtr&) { ++streamed; };
    M3uChunkedParser parser(std::nullopt, sink, {}, M3uChunkedParser::kMaxLineBytes,
                            oneThread ? 0 : M3uChunkedParser::kPartBytes);
    for (qsizetype at = 0; at < text.size(); at += kChunk)
        parser.add(QByteArrayView(text).sliced(at, std::min(kChunk, text.size() - at)));
    PlaylistPtr playlist = parser.finish();
    const qint64 entries = withSink ? streamed : playlist->channels().size();
    return {std::move(playlist), entries};
}

void parse(benchmark::State& state, bool withSink, ListShape shape = ListShape::plain, bool oneThread = false)
{
    const QByteArray& text = playlistText(shape);

    // A cold parse first, on memory given back to the system, every big block a fresh mapping
    // (glibc's fixed default rather than its moving threshold): its peak and its time. Measured
    // on the benchmark's first run only: the library calls it again, and by then freed memory of
    // the earlier runs' second thread is still held and counted as "before".
    struct Cold {
        qint64 before = 0;
        qint64 peak = 0;
        double ms = 0;
    };
    static std::map<std::tuple<bool, ListShape, bool>, Cold> colds;
    const auto key = std::make_tuple(withSink, shape, oneThread);
    auto coldIt = colds.find(key);
    PlaylistPtr playlist;
    qint64 entries = 0;
    if (coldIt == colds.end()) {
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        Cold cold;
        cold.before = resetPeakMemory();
        const auto coldStart = std::chrono::steady_clock::now();
        std::tie(playlist, entries) = parseOnce(text, withSink, oneThread);
        cold.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - coldStart).count();
        cold.peak = processStatusBytes("VmHWM");
        playlist.reset();
        coldIt = colds.emplace(key, cold).first;
    }
    const qint64 before = coldIt->second.before;
    const qint64 peak = coldIt->second.peak;
    const double coldMs = coldIt->second.ms;

    // Then timed parses on a heap that keeps its pages, filled by one untimed parse: fresh pages
    // are very slow to fault in on some virtual machines, which would measure the machine (and
    // the luck of the page state) rather than the parser.
    {
        const HeldHeap heap;
        if (!heap.held()) {
            state.SkipWithError("the allocator refused to keep freed memory");
            return;
        }
        entries = parseOnce(text, withSink, oneThread).second;
        const qint64 faultsBefore = minorPageFaults();
        MinThreadCpu fastest;
        double fastestWall = 1e300;
        double fastestProcess = 1e300;
        for (auto _ : state) {
            fastest.start();
            const double processStart = processCpuMs();
            const auto wallStart = std::chrono::steady_clock::now();
            playlist = parseOnce(text, withSink, oneThread).first;
            fastestWall = std::min(fastestWall, std::chrono::duration<double, std::milli>(
                                                    std::chrono::steady_clock::now() - wallStart)
                                                    .count());
            fastestProcess = std::min(fastestProcess, processCpuMs() - processStart);
            fastest.stop();
            // Freeing the entries is not part of the parse.
            state.PauseTiming();
            playlist.reset();
            state.ResumeTiming();
        }
        state.counters["min_cpu_ms"] = fastest.ms();
        state.counters["min_wall_ms"] = fastestWall;
        state.counters["min_process_cpu_ms"] = fastestProcess;
        state.counters["faults_per_parse"] =
            double(minorPageFaults() - faultsBefore) / double(std::max<qint64>(1, state.iterations()));
    }

    if (entries != kEntries) state.SkipWithError("wrong entry count");
    state.SetItemsProcessed(state.iterations() * entries);
    state.SetBytesProcessed(state.iterations() * text.size());
    state.counters["text_MB"] = double(text.size()) / 1e6;
    state.counters["cold_ms"] = coldMs;
    state.counters["parse_peak_MB"] = double(peak - before) / 1e6;
    state.counters["peak_B_per_entry"] = double(peak - before) / double(kEntries);
    state.counters["text_B_per_entry"] = double(text.size()) / double(kEntries);
    state.counters["text_ratio"] = double(peak - before) / double(text.size());
    state.counters["process_ratio"] = double(peak) / double(text.size());
}

void BM_M3uParseKeepingEntries(benchmark::State& state)
{
    parse(state, false);
}
void BM_M3uParseKeepingEntriesOneThread(benchmark::State& state)
{
    parse(state, false, ListShape::plain, true);
}
void BM_M3uParseIntoSink(benchmark::State& state)
{
    parse(state, true);
}
void BM_M3uParseOneGroup(benchmark::State& state)
{
    parse(state, false, ListShape::oneGroup);
}
void BM_M3uParseOneGroupPerEntryTraits(benchmark::State& state)
{
    parse(state, false, ListShape::oneGroupPerEntryTraits);
}
void BM_M3uParseOneGroupOneThread(benchmark::State& state)
{
    parse(state, false, ListShape::oneGroup, true);
}
void BM_M3uParseOneGroupPerEntryTraitsOneThread(benchmark::State& state)
{
    parse(state, false, ListShape::oneGroupPerEntryTraits, true);
}

// Both one-group lists parsed in turn on two threads, as the program reads them, each parse timed
// on its own: both meet the same machine, whose speed drifts from one minute to the next, so the
// ratio of their fastest parses (traits_ratio in wall time, traits_cpu_ratio in processor time of
// the whole process) holds steadier than one taken from two separate runs.
void BM_M3uParsePerEntryTraitsAgainstOneGroup(benchmark::State& state)
{
    const QByteArray& plain = playlistText(ListShape::oneGroup);
    const QByteArray& traits = playlistText(ListShape::oneGroupPerEntryTraits);
    const HeldHeap heap;
    if (!heap.held()) {
        state.SkipWithError("the allocator refused to keep freed memory");
        return;
    }
    parseOnce(plain, false, false);
    parseOnce(traits, false, false);
    std::array<double, 2> fastestWall{1e300, 1e300};
    std::array<double, 2> fastestProcess{1e300, 1e300};
    for (auto _ : state) {
        for (size_t list = 0; list < 2; ++list) {
            const double processStart = processCpuMs();
            const auto wallStart = std::chrono::steady_clock::now();
            auto [playlist, entries] = parseOnce(list ? traits : plain, false, false);
            fastestWall[list] = std::min(fastestWall[list], std::chrono::duration<double, std::milli>(
                                                                std::chrono::steady_clock::now() - wallStart)
                                                                .count());
            fastestProcess[list] = std::min(fastestProcess[list], processCpuMs() - processStart);
            if (entries != kEntries) state.SkipWithError("wrong entry count");
            // Freeing the entries is not part of the parse.
            state.PauseTiming();
            playlist.reset();
            state.ResumeTiming();
        }
    }
    state.counters["plain_min_wall_ms"] = fastestWall[0];
    state.counters["traits_min_wall_ms"] = fastestWall[1];
    state.counters["traits_ratio"] = fastestWall[1] / fastestWall[0];
    state.counters["traits_cpu_ratio"] = fastestProcess[1] / fastestProcess[0];
}

} // namespace

BENCHMARK(BM_M3uParseKeepingEntries)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_M3uParseKeepingEntriesOneThread)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_M3uParseIntoSink)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_M3uParseOneGroup)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_M3uParseOneGroupPerEntryTraits)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_M3uParseOneGroupOneThread)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_M3uParseOneGroupPerEntryTraitsOneThread)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(BM_M3uParsePerEntryTraitsAgainstOneGroup)->Unit(benchmark::kMillisecond)->MinTime(6);

int main(int argc, char** argv)
{
    constexpr const char* kWriteFlag = "--write-list=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kWriteFlag, std::strlen(kWriteFlag)) != 0) continue;
        QFile file(QString::fromLocal8Bit(argv[i] + std::strlen(kWriteFlag)));
        const QByteArray& text = playlistText(ListShape::plain);
        return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
