// The streaming XMLTV reader over a generated week of a mixed-language guide (about 560 MB),
// filtered by the generated 300,000-entry playlist with the window of a load on day 2 (now - 3 h
// to now + 48 h), and unfiltered for comparison. The text is written once to a temporary file
// and fed from there in 1 MiB chunks, so the generator's time is not counted. Filter
// compilation is timed apart. peakMemory1GB (run it alone: --benchmark_filter=peak) streams a
// 1 GB guide straight from the generator and reports the peak resident memory of the read.
#include "bench/support/guide_generator.h"
#include "bench/support/playlist_generator.h"
#include "bench/support/process_memory.h"
#include "bench/support/xmltv_generator.h"
#include "core/epg/xmltv_reader.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryFile>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

constexpr size_t kChunk = size_t(1) << 20;

EpgTime loadTime()
{
    return GuideGeneratorOptions{}.firstDay + 36h; // noon of day 2
}

// The guide text on disk, written once.
QString guideFile(qint64* bytes = nullptr)
{
    static qint64 total = 0;
    static const std::unique_ptr<QTemporaryFile> file = [] {
        auto f = std::make_unique<QTemporaryFile>();
        if (!f->open()) std::abort();
        total = forEachXmltvChunk(
            {}, kChunk, [&](std::string_view chunk) { f->write(chunk.data(), qint64(chunk.size())); });
        f->flush();
        return f;
    }();
    if (bytes) *bytes = total;
    return file->fileName();
}

const PackedEpgFilter& playlistFilter()
{
    static const PackedEpgFilter filter = [] {
        const QList<ChannelPtr> playlist = generateChannels({});
        return packedEpgFilterFor(playlist, loadTime() - 3h, loadTime() + 48h);
    }();
    return filter;
}

EpgGuide readFile(const QString& path, const PackedEpgFilter& filter)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) std::abort();
    XmltvReader reader(filter);
    std::string buffer(kChunk, '\0');
    for (;;) {
        const qint64 n = file.read(buffer.data(), qint64(buffer.size()));
        if (n <= 0) break;
        reader.feed(std::string_view(buffer.data(), size_t(n)));
    }
    return reader.finish();
}

void report(benchmark::State& state, const EpgGuide& guide, qint64 bytes)
{
    state.SetBytesProcessed(state.iterations() * bytes);
    state.counters["xmltv_MB"] = double(bytes) / 1e6;
    state.counters["programmes_kept"] = double(guide.programmeCount());
    state.counters["channels_kept"] = double(guide.channels().size());
    if (guide.programmeCount() > 0)
        state.counters["bytes_per_kept_programme"] =
            double(guide.recordBytes() + guide.textBytes()) / double(guide.programmeCount());
}

void compileFilter(benchmark::State& state)
{
    const PackedEpgFilter& filter = playlistFilter();
    for (auto _ : state) {
        XmltvReader reader(filter);
        benchmark::DoNotOptimize(reader.bytesRead());
    }
    state.counters["filter_MB"] =
        double(filter.ids.value_or(QByteArray()).size() + filter.names.value_or(QByteArray()).size()) / 1e6;
}
BENCHMARK(compileFilter)->Unit(benchmark::kMillisecond);

void readFilteredByPlaylist(benchmark::State& state)
{
    qint64 bytes = 0;
    const QString path = guideFile(&bytes);
    const PackedEpgFilter& filter = playlistFilter();
    EpgGuide guide;
    for (auto _ : state)
        guide = readFile(path, filter);
    report(state, guide, bytes);
}
BENCHMARK(readFilteredByPlaylist)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void readEverything(benchmark::State& state)
{
    qint64 bytes = 0;
    const QString path = guideFile(&bytes);
    EpgGuide guide;
    for (auto _ : state) {
        guide = EpgGuide();
        guide = readFile(path, PackedEpgFilter{});
    }
    report(state, guide, bytes);
}
BENCHMARK(readEverything)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// A 1 GB guide read as it is generated, under the playlist's filter; the playlist is released
// once the filter is packed.
void peakMemory1GB(benchmark::State& state)
{
    GuideGeneratorOptions options;
    options.programmes = programmesForXmltvBytes(qint64(1) << 30);
    options.channels = 9000;
    options.days = 7;
    for (auto _ : state) {
        PackedEpgFilter filter;
        {
            const QList<ChannelPtr> playlist = generateChannels({});
            filter = packedEpgFilterFor(playlist, loadTime() - 3h, loadTime() + 48h);
        }
        const qint64 before = resetPeakMemory();
        qint64 bytes = 0;
        EpgGuide guide;
        {
            XmltvReader reader(filter);
            bytes = forEachXmltvChunk(options, kChunk, [&](std::string_view chunk) { reader.feed(chunk); });
            guide = reader.finish();
        }
        const qint64 peak = processStatusBytes("VmHWM");
        state.counters["xmltv_MB"] = double(bytes) / 1e6;
        state.counters["rss_before_MB"] = double(before) / 1e6;
        state.counters["peak_rss_MB"] = double(peak) / 1e6;
        state.counters["programmes_kept"] = double(guide.programmeCount());
    }
}
BENCHMARK(peakMemory1GB)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
