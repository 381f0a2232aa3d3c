#include "bench/support/m3u_playlist_generator.h"
#include "core/m3u/m3u_chunked_parser.h"
#include "core/models/playlist.h"
#include "core/models/playlist_binary_reader.h"
#include "core/models/playlist_binary_scanner.h"
#include "core/models/playlist_binary_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

// Writing and reading the snapshot of a generated 300,000-entry provider playlist, parsed as the
// parse worker parses it, through real files. Reading counts everything the caller gets:
// entries, series and every category list. heap_MiB is what one read playlist holds.

namespace {

constexpr int kEntries = 300000;

const Playlist& playlist()
{
    static const PlaylistPtr p = [] {
        const QByteArray text = generateM3uPlaylist(kEntries);
        M3uChunkedParser parser(std::nullopt, {});
        parser.add(text);
        return parser.finish();
    }();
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

QString writeV4File(const QString& name)
{
    const QString path = QDir(folder()).filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return {};
    PlaylistBinaryWriter writer(file);
    for (const ChannelPtr& c : playlist().channels())
        writer.add(*c);
    writer.finish(playlist().attributes(), playlist().categoryOrder(), playlist().epgUrls(),
                  playlist().omitted());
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

void read(benchmark::State& state, const QString& path)
{
    qsizetype categories = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const qint64 heapBefore = heapBytesInUse();
        state.ResumeTiming();
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        PlaylistPtr read = readPlaylistBinarySync(file);
        if (!read) {
            state.SkipWithError("snapshot did not read back");
            return;
        }
        state.PauseTiming(); // freeing it is not part of reading
        state.counters["heap_MiB"] = double(heapBytesInUse() - heapBefore) / (1024 * 1024);
        const Catalog& c = read->catalog();
        categories = c.liveCategories.size() + c.movieCategories.size() + c.seriesCategories.size();
        state.counters["series"] = double(c.series.size());
        benchmark::DoNotOptimize(read->channels().size());
        read.reset();
        state.ResumeTiming();
    }
    state.counters["categories"] = double(categories);
    reportFile(state, path);
}

void readVersion4(benchmark::State& state)
{
    static const QString path = writeV4File(QStringLiteral("r4.vlist"));
    read(state, path);
}
BENCHMARK(readVersion4)->Unit(benchmark::kMillisecond)->UseRealTime();

void readVersion3(benchmark::State& state)
{
    static const QString path = writeV3File(QStringLiteral("r3.vlist"));
    read(state, path);
}
BENCHMARK(readVersion3)->Unit(benchmark::kMillisecond)->UseRealTime();

void scanVersion4(benchmark::State& state)
{
    static const QString path = writeV4File(QStringLiteral("s4.vlist"));
    for (auto _ : state) {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        auto scanner = PlaylistBinaryScanner::open(file);
        qint64 n = 0;
        for (const ChannelPtr& c : scanner->channels())
            n += c->name.size();
        benchmark::DoNotOptimize(n);
    }
    reportFile(state, path);
}
BENCHMARK(scanVersion4)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
