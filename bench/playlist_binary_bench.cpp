#include "bench/support/m3u_playlist_generator.h"
#include "core/m3u/m3u_chunked_parser.h"
#include "core/models/playlist.h"
#include "core/models/playlist_binary_reader.h"
#include "core/models/playlist_binary_scanner.h"
#include "core/models/playlist_binary_writer.h"

#include "bench/support/process_memory.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

// Writing and reading the snapshot of a generated 300,000-entry provider playlist, parsed as the
// parse worker parses it, through real files. Reading counts everything the caller gets:
// entries, series and every category list. heap_MiB is what one read playlist holds
// (heap_B_per_entry per entry). Reads are timed in processor time, each on a heap that already
// holds the pages a read needs (see HeldHeap); faults_per_read tells how many pages a timed read
// (with its catalog and freeing) still touched for the first time; min_cpu_ms is the processor
// time of the fastest timed read, the figure to compare on a busy machine.
// readVersion4PerEntryTraitsAgainstOneGroup reads the two one-group lists in turn and gives the
// ratio of their fastest reads (traits_ratio).
// readInFreshProcess reads the snapshot in a new process, as a program start does, with the
// file's pages dropped from the page cache first (cold) or left there (warm): read_ms is the
// child's own time to a usable playlist with its catalog, process_ms the whole run of the child
// (start and exit included), resident_per_entry what the child holds afterwards. read_cpu_ms is
// the child's processor time for the read: on a busy machine it moves far less than read_ms.
// "--write-snapshot=PATH" writes the snapshot to PATH (of the one-group list or the one with
// per-entry traits with "--list=one-group" or "--list=per-entry-traits") and
// "--read-snapshot=PATH" reads it in this process, for profiling one read on its own.

namespace {

constexpr int kEntries = 300000;

PlaylistPtr parsedPlaylist(M3uPlaylistVariety variety)
{
    const QByteArray text = generateM3uPlaylist(kEntries, 1, variety);
    M3uChunkedParser parser(std::nullopt, {});
    parser.add(text);
    return parser.finish();
}

const Playlist& playlist()
{
    static const PlaylistPtr p = parsedPlaylist({});
    return *p;
}

// All entries in one group, then the same with a catch-up template and a user agent of its own
// on every live channel: reopening the second should cost about what the first costs.
const Playlist& oneGroupPlaylist()
{
    static const PlaylistPtr p = parsedPlaylist(M3uPlaylistVariety{.oneGroup = true});
    return *p;
}

const Playlist& oneGroupPerEntryTraitsPlaylist()
{
    static const PlaylistPtr p = parsedPlaylist(
        M3uPlaylistVariety{.perEntryCatchupSources = true, .perEntryUserAgents = true, .oneGroup = true});
    return *p;
}

qint64 heapBytesInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

QString folder()
{
    static QTemporaryDir dir;
    return dir.path();
}

QString writeV4File(const QString& name, const Playlist& list = playlist())
{
    const QString path = QDir(folder()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    PlaylistBinaryWriter writer(file);
    for (const ChannelPtr& c : list.channels())
        writer.add(*c);
    writer.finish(list.attributes(), list.categoryOrder(), list.epgUrls(), list.omitted());
    file.close();
    return path;
}

QString writeV3File(const QString& name)
{
    const QString path = QDir(folder()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    writePlaylistBinarySync(file, playlist());
    file.close();
    return path;
}

void reportFile(benchmark::State& state, const QString& path)
{
    const qint64 size = QFileInfo(path).size();
    state.counters["file_MiB"] = double(size) / (1024 * 1024);
    state.counters["bytes_per_entry"] = double(size) / kEntries;
    state.SetItemsProcessed(state.iterations() * kEntries);
}

void writeVersion4(benchmark::State& state)
{
    playlist();
    QString path;
    for (auto _ : state)
        path = writeV4File(QStringLiteral("w4.vlist"));
    reportFile(state, path);
}
BENCHMARK(writeVersion4)->Unit(benchmark::kMillisecond)->UseRealTime();

void writeVersion3(benchmark::State& state)
{
    playlist().catalog(); // built once, outside the timing
    QString path;
    for (auto _ : state)
        path = writeV3File(QStringLiteral("w3.vlist"));
    reportFile(state, path);
}
BENCHMARK(writeVersion3)->Unit(benchmark::kMillisecond)->UseRealTime();

PlaylistPtr readSnapshotFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return readPlaylistBinarySync(file);
}

void read(benchmark::State& state, const QString& path)
{
    // Every timed read on a heap that already holds the pages a read needs (see HeldHeap).
    const HeldHeap heap;
    if (!heap.held()) {
        state.SkipWithError("the allocator refused to keep freed memory");
        return;
    }
    if (!readSnapshotFile(path)) {
        state.SkipWithError("snapshot did not read back");
        return;
    }
    qsizetype categories = 0;
    const qint64 faultsBefore = minorPageFaults();
    MinThreadCpu fastest;
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 heapBefore = heapBytesInUse();
        state.ResumeTiming();
        fastest.start();
        PlaylistPtr read = readSnapshotFile(path);
        fastest.stop();
        if (!read) {
            state.SkipWithError("snapshot did not read back");
            return;
        }
        state.PauseTiming(); // freeing it is not part of reading
        state.counters["heap_MiB"] = double(heapBytesInUse() - heapBefore) / (1024 * 1024);
        state.counters["heap_B_per_entry"] = double(heapBytesInUse() - heapBefore) / kEntries;
        const Catalog& c = read->catalog();
        categories = c.liveCategories.size() + c.movieCategories.size() + c.seriesCategories.size();
        state.counters["series"] = double(c.series.size());
        benchmark::DoNotOptimize(read->channels().size());
        read.reset();
        state.ResumeTiming();
    }
    state.counters["min_cpu_ms"] = fastest.ms();
    state.counters["faults_per_read"] =
        double(minorPageFaults() - faultsBefore) / double(std::max<qint64>(1, state.iterations()));
    state.counters["categories"] = double(categories);
    reportFile(state, path);
}

void readVersion4(benchmark::State& state)
{
    static const QString path = writeV4File(QStringLiteral("r4.vlist"));
    read(state, path);
}
BENCHMARK(readVersion4)->Unit(benchmark::kMillisecond);

void readVersion4OneGroup(benchmark::State& state)
{
    static const QString path = writeV4File(QStringLiteral("g4.vlist"), oneGroupPlaylist());
    read(state, path);
}
BENCHMARK(readVersion4OneGroup)->Unit(benchmark::kMillisecond);

void readVersion4OneGroupPerEntryTraits(benchmark::State& state)
{
    static const QString path = writeV4File(QStringLiteral("t4.vlist"), oneGroupPerEntryTraitsPlaylist());
    read(state, path);
}
BENCHMARK(readVersion4OneGroupPerEntryTraits)->Unit(benchmark::kMillisecond);

// The two one-group lists read in turn, each read timed on its own: both meet the same machine,
// whose speed on a busy or virtual host drifts from one minute to the next, so the ratio of their
// fastest reads (traits_ratio) holds steadier than one taken from two separate runs.
void readVersion4PerEntryTraitsAgainstOneGroup(benchmark::State& state)
{
    static const QString plainPath = writeV4File(QStringLiteral("ga.vlist"), oneGroupPlaylist());
    static const QString traitsPath =
        writeV4File(QStringLiteral("ta.vlist"), oneGroupPerEntryTraitsPlaylist());
    const HeldHeap heap;
    if (!heap.held()) {
        state.SkipWithError("the allocator refused to keep freed memory");
        return;
    }
    if (!readSnapshotFile(plainPath) || !readSnapshotFile(traitsPath)) {
        state.SkipWithError("snapshot did not read back");
        return;
    }
    MinThreadCpu plain;
    MinThreadCpu traits;
    for (auto _ : state) {
        for (MinThreadCpu* fastest : {&plain, &traits}) {
            fastest->start();
            PlaylistPtr read = readSnapshotFile(fastest == &plain ? plainPath : traitsPath);
            fastest->stop();
            if (!read) {
                state.SkipWithError("snapshot did not read back");
                return;
            }
            state.PauseTiming(); // freeing it is not part of reading
            read.reset();
            state.ResumeTiming();
        }
    }
    state.counters["one_group_min_cpu_ms"] = plain.ms();
    state.counters["traits_min_cpu_ms"] = traits.ms();
    state.counters["traits_ratio"] = plain.ms() > 0 ? traits.ms() / plain.ms() : 0;
}
BENCHMARK(readVersion4PerEntryTraitsAgainstOneGroup)->Unit(benchmark::kMillisecond);

void readVersion3(benchmark::State& state)
{
    static const QString path = writeV3File(QStringLiteral("r3.vlist"));
    read(state, path);
}
BENCHMARK(readVersion3)->Unit(benchmark::kMillisecond);

void scanVersion4(benchmark::State& state)
{
    static const QString path = writeV4File(QStringLiteral("s4.vlist"));
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        auto scanner = PlaylistBinaryScanner::open(file);
        qint64 n = 0;
        for (const ChannelPtr& c : scanner->channels())
            n += c->name().size();
        benchmark::DoNotOptimize(n);
    }
    reportFile(state, path);
}
BENCHMARK(scanVersion4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The list "--list=NAME" names for "--write-snapshot": "one-group", "per-entry-traits" or the
// provider list (anything else).
const char* listFlag(int argc, char** argv)
{
    constexpr const char* kListFlag = "--list=";
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], kListFlag, std::strlen(kListFlag)) == 0) return argv[i] + std::strlen(kListFlag);
    }
    return "";
}

const Playlist& listNamed(const char* name)
{
    if (std::strcmp(name, "one-group") == 0) return oneGroupPlaylist();
    if (std::strcmp(name, "per-entry-traits") == 0) return oneGroupPerEntryTraitsPlaylist();
    return playlist();
}

// The child's side of readInFreshProcess: reads `path` and prints its figures.
double processCpuMs()
{
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

int readInThisProcess(const char* path)
{
    const qint64 residentBefore = processStatusBytes("VmRSS");
    const double cpuBefore = processCpuMs();
    QElapsedTimer timer;
    timer.start();
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) return 2;
    const PlaylistPtr read = readPlaylistBinarySync(file);
    if (!read) return 3;
    const qsizetype live = read->catalog().live.size();
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    const double cpuMs = processCpuMs() - cpuBefore;
    const double perEntry = double(processStatusBytes("VmRSS") - residentBefore) /
                            double(std::max<qsizetype>(1, read->channels().size()));
    std::printf("%f %f %lld %f\n", ms, perEntry, static_cast<long long>(live), cpuMs);
    std::fflush(stdout);
    std::_Exit(0); // freeing the playlist is not part of a start
}

// Drops the file's pages from the page cache (nothing else's).
bool dropFromPageCache(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0) return false;
    ::fdatasync(fd);
    const bool dropped = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return dropped;
}

QString g_self;

void readInFreshProcess(benchmark::State& state)
{
    static const QString path = writeV4File(QStringLiteral("f4.vlist"));
    const bool cold = state.range(0) == 0;
    double readMs = 0;
    double cpuMs = 0;
    double processMs = 0;
    double perEntry = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (cold && !dropFromPageCache(path)) {
            state.SkipWithError("cannot drop the file from the page cache");
            return;
        }
        QProcess child;
        QElapsedTimer timer;
        state.ResumeTiming();
        timer.start();
        child.start(g_self, {QStringLiteral("--read-snapshot=") + path});
        child.waitForFinished(120000);
        const double wall = double(timer.nsecsElapsed()) / 1e6;
        const QList<QByteArray> figures = child.readAllStandardOutput().trimmed().split(' ');
        if (child.exitCode() != 0 || figures.size() != 4) {
            state.SkipWithError("the child did not read the snapshot");
            return;
        }
        readMs += figures[0].toDouble();
        cpuMs += figures[3].toDouble();
        perEntry += figures[1].toDouble();
        processMs += wall;
    }
    const double n = double(state.iterations());
    state.SetLabel(cold ? "cold" : "warm");
    state.counters["read_ms"] = readMs / n;
    state.counters["read_cpu_ms"] = cpuMs / n;
    state.counters["process_ms"] = processMs / n;
    state.counters["resident_per_entry"] = perEntry / n;
    reportFile(state, path);
}
BENCHMARK(readInFreshProcess)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        constexpr const char* kReadFlag = "--read-snapshot=";
        if (std::strncmp(argv[i], kReadFlag, std::strlen(kReadFlag)) == 0)
            return readInThisProcess(argv[i] + std::strlen(kReadFlag));
        constexpr const char* kWriteFlag = "--write-snapshot=";
        if (std::strncmp(argv[i], kWriteFlag, std::strlen(kWriteFlag)) == 0) {
            const QString written = writeV4File(QStringLiteral("written.vlist"), listNamed(listFlag(argc, argv)));
            const QString target = QString::fromLocal8Bit(argv[i] + std::strlen(kWriteFlag));
            QFile::remove(target);
            return !written.isEmpty() && QFile::copy(written, target) ? 0 : 1;
        }
    }
    g_self = QString::fromLocal8Bit(argv[0]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
