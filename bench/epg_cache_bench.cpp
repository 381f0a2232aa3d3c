// The guide cache's file form over a generated snapshot of 1,000,000 programmes on 5,000
// channels (titles and descriptions in seven languages, categories, icons; the week of a guide
// of about 560 MB of XMLTV): writing (the guide's JSON streamed through gzip level 4 into the
// file, synced) and reading back (the file inflated in pieces a few ahead on a thread of the
// reader's own, the JSON read as it streams, the compact guide built as it goes), each called on
// one thread as the cache's workers run them; writing compresses its 1 MiB members on a few
// threads (writeWithThreads compares their counts: same file, 1, 2, 4 or 8 compressing threads,
// without the sync). The old file form (one gzip member, as zlib writes it) is read too. peak_MB is the peak resident memory of one operation above what the process held
// before it; CPU is the calling thread's time, which a busy machine moves less than the wall
// time, and process_cpu_s the whole process's (every compressing thread) per operation.
#include "bench/support/guide_generator.h"
#include "bench/support/process_memory.h"
#include "core/epg/epg_snapshot_codec.h"
#include "core/epg/gzip_member_writer.h"
#include "core/epg/json_text_writer.h"
#include "core/util/gzip.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <ctime>

namespace {

const EpgSnapshot& snapshot()
{
    static const EpgSnapshot value(
        generateGuide({}), QDateTime::currentDateTimeUtc(),
        {QStringLiteral("http://guide.example/a.xml.gz"), QStringLiteral("http://guide.example/b.xml")});
    return value;
}

// VEXILO_BENCH_EPG_DIR keeps the files in a folder of one's own, so a later run (under a
// profiler) reads them without generating and writing the snapshot first.
QDir folder()
{
    static QTemporaryDir temporary;
    const QString kept = qEnvironmentVariable("VEXILO_BENCH_EPG_DIR");
    return QDir(kept.isEmpty() ? temporary.path() : kept);
}

QString filePath()
{
    return folder().filePath(QStringLiteral("epg_bench.json.gz"));
}

// Seconds of CPU time of every thread of the process.
double epgCacheProcessCpu()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Writes the snapshot as the cache does, with `threads` compressing threads.
class EpgBenchFileSink final : public ByteSink {
public:
    explicit EpgBenchFileSink(QFile& file) : m_file(file) {}
    void write(std::string_view bytes) override
    {
        if (m_file.write(bytes.data(), qint64(bytes.size())) != qint64(bytes.size())) m_ok = false;
    }
    bool m_ok = true;

private:
    QFile& m_file;
};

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

// range(0): compressing threads; range(1): the gzip level (the cache writes 4; 1 and 6 show what
// another level would give: processor time against file size).
void writeWithThreads(benchmark::State& state)
{
    const EpgSnapshot& value = snapshot();
    const QString path = folder().filePath(QStringLiteral("epg_bench_threads.json.gz"));
    double cpu = 0;
    for (auto _ : state) {
        const double cpuBefore = epgCacheProcessCpu();
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) state.SkipWithError("cannot open");
        EpgBenchFileSink sink(file);
        GzipMemberWriter gzip(sink, int(state.range(1)), int(state.range(0)));
        epg_snapshot_codec::writeJson(value, gzip);
        if (!gzip.finish() || !sink.m_ok || !file.flush()) state.SkipWithError("write failed");
        cpu += epgCacheProcessCpu() - cpuBefore;
    }
    state.counters["process_cpu_s"] = cpu / double(state.iterations());
    state.counters["file_MB"] = double(QFileInfo(path).size()) / 1e6;
    state.counters["us_per_programme"] = benchmark::Counter(
        double(value.guide()->programmeCount()) * double(state.iterations()) / 1e6,
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(writeWithThreads)
    ->ArgNames({"threads", "level"})
    ->ArgsProduct({{1, 2, 4, 8}, {4}})
    ->Args({8, 1})
    ->Args({8, 6})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

// The same snapshot as one gzip member, as files of earlier versions hold it.
QString oldFormatPath()
{
    const QString path = folder().filePath(QStringLiteral("epg_bench_old.json.gz"));
    if (!QFileInfo::exists(path)) {
        ByteArraySink json;
        epg_snapshot_codec::writeJson(snapshot(), json);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(gzipCompress(json.bytes(), 6)) < 0) std::abort();
    }
    return path;
}

void readFromPath(benchmark::State& state, const QString& path)
{
    double peak = 0;
    double guideBytes = 0;
    qsizetype programmes = 0;
    for (auto _ : state) {
        const qint64 before = resetPeakMemory();
        std::optional<EpgSnapshot> read = epg_snapshot_codec::readFile(path);
        peak = std::max(peak, double(processStatusBytes("VmHWM") - before));
        if (!read) state.SkipWithError("read failed");
        programmes = read ? read->guide()->programmeCount() : 0;
        guideBytes = read ? double(read->guide()->recordBytes() + read->guide()->textBytes()) : 0;
        state.PauseTiming();
        read.reset();
        state.ResumeTiming();
    }
    state.counters["programmes"] = double(programmes);
    state.counters["peak_MB"] = peak / 1e6;
    // What the finished guide holds (records and texts): the floor of the peak.
    state.counters["guide_MB"] = guideBytes / 1e6;
}

void readSnapshotFile(benchmark::State& state)
{
    if (!QFileInfo::exists(filePath())) epg_snapshot_codec::writeFile(snapshot(), filePath());
    readFromPath(state, filePath());
}
BENCHMARK(readSnapshotFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void readOldFormatFile(benchmark::State& state)
{
    readFromPath(state, oldFormatPath());
}
BENCHMARK(readOldFormatFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

BENCHMARK_MAIN();
