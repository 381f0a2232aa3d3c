// The guide cache's file form over a generated snapshot of 1,000,000 programmes (titles and
// descriptions in seven languages, categories, icons): writing (the guide's JSON streamed
// through gzip level 6 into the file) and reading back (file bytes, bounded inflate, simdjson,
// compact guide), each on one thread as the cache's workers run them. peak_MB is the peak
// resident memory of one operation above what the process held before it.
#include "bench/support/guide_generator.h"
#include "bench/support/process_memory.h"
#include "core/epg/epg_snapshot_codec.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

const EpgSnapshot& snapshot()
{
    static const EpgSnapshot value(
        generateGuide({}), QDateTime::currentDateTimeUtc(),
        {QStringLiteral("http://guide.example/a.xml.gz"), QStringLiteral("http://guide.example/b.xml")});
    return value;
}

QTemporaryDir& folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString filePath()
{
    return folder().filePath(QStringLiteral("epg_bench.json.gz"));
}

void writeSnapshotFile(benchmark::State& state)
{
    const EpgSnapshot& value = snapshot();
    double peak = 0;
    for (auto _ : state) {
        const qint64 before = resetPeakMemory();
        if (!epg_snapshot_codec::writeFile(value, filePath())) state.SkipWithError("write failed");
        peak = std::max(peak, double(processStatusBytes("VmHWM") - before));
    }
    const double size = double(QFileInfo(filePath()).size());
    state.counters["file_MB"] = size / 1e6;
    state.counters["file_bytes_per_programme"] = size / double(value.guide()->programmeCount());
    state.counters["peak_MB"] = peak / 1e6;
}
BENCHMARK(writeSnapshotFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void readSnapshotFile(benchmark::State& state)
{
    if (!QFileInfo::exists(filePath())) epg_snapshot_codec::writeFile(snapshot(), filePath());
    double peak = 0;
    qsizetype programmes = 0;
    for (auto _ : state) {
        const qint64 before = resetPeakMemory();
        std::optional<EpgSnapshot> read;
        {
            QFile file(filePath());
            if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("open failed");
            read = epg_snapshot_codec::decode(file.readAll());
        }
        peak = std::max(peak, double(processStatusBytes("VmHWM") - before));
        if (!read) state.SkipWithError("read failed");
        programmes = read ? read->guide()->programmeCount() : 0;
        state.PauseTiming();
        read.reset();
        state.ResumeTiming();
    }
    state.counters["programmes"] = double(programmes);
    state.counters["peak_MB"] = peak / 1e6;
}
BENCHMARK(readSnapshotFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
