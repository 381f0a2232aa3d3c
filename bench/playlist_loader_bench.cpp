// Downloads a generated 300,000-entry playlist from a loopback HTTP server, parses it on the
// parse worker and writes its snapshot, as a refresh of a big provider list does.
// Time is the whole load (connect, download, parse, catalog, snapshot put in place) and
// slowest_total_ms the slowest run; peak_MB is the peak resident memory of a load above what the
// process held before it, and text_ratio that peak over the size of the playlist text. The server runs in a
// child process so that its copy of the text and its socket buffers are not counted.
#include "app/loading/http_playlist_loader.h"
#include "bench/support/m3u_playlist_generator.h"
#include "bench/support/process_memory.h"
#include "bench/support/server_child.h"
#include "core/sources/m3u_url_source.h"
#include "tests/support/loopback_http_server.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>

#include <chrono>

namespace {

constexpr int kEntries = 300000;

struct ServerInfo {
    quint16 port = 0;
    qint64 textBytes = 0;
};
ServerInfo server;

void BM_PlaylistLoadFromLoopback(benchmark::State& state)
{
    const bool withSnapshot = state.range(0) != 0;
    QTemporaryDir folder;
    const auto source =
        std::make_shared<M3uUrlSource>(QStringLiteral("bench"), QStringLiteral("Bench"),
                                       QStringLiteral("http://127.0.0.1:%1/list.m3u").arg(server.port));
    double totalMs = 0;
    double peakBytes = 0;
    qint64 entries = 0;
    for (auto _ : state) {
        const qint64 before = resetPeakMemory();
        const auto start = std::chrono::steady_clock::now();
        HttpPlaylistLoader loader;
        PlaylistPtr playlist;
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            const std::optional<QString> snapshot =
                withSnapshot
                    ? std::optional(folder.filePath(QStringLiteral("playlist_bench_000000000000.vlist")))
                    : std::nullopt;
            QCoro::Task<PlaylistPtr> loading = loader.load(source, {}, snapshot);
            try {
                playlist = co_await loading;
            } catch (const std::exception& error) {
                state.SkipWithError(error.what());
            }
            done = true;
        };
        QCoro::Task<void> task = run();
        QEventLoop loop;
        while (!done)
            loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        const qint64 peak = processStatusBytes("VmHWM") - before;
        totalMs = std::max(totalMs, ms);
        peakBytes = std::max(peakBytes, double(peak));
        entries = playlist ? playlist->channels().size() : 0;
        state.PauseTiming();
        playlist.reset();
        state.ResumeTiming();
    }
    if (entries != kEntries) state.SkipWithError("wrong entry count");
    state.SetItemsProcessed(state.iterations() * entries);
    state.SetBytesProcessed(state.iterations() * server.textBytes);
    state.counters["text_MB"] = double(server.textBytes) / 1e6;
    state.counters["slowest_total_ms"] = totalMs;
    state.counters["peak_MB"] = peakBytes / 1e6;
    state.counters["text_ratio"] = peakBytes / double(server.textBytes);
}

// Argument 1: with the snapshot, as a refresh does; 0: in memory only, for comparison.
BENCHMARK(BM_PlaylistLoadFromLoopback)
    ->ArgName("snapshot")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// Serves the playlist until the child is stopped.
void servePlaylist(const ServerChild::Ready& ready)
{
    const QByteArray text = generateM3uPlaylist(kEntries);
    LoopbackHttpServer http;
    http.route("/list.m3u", HttpResponse::text(text));
    const ServerInfo info{http.port(), text.size()};
    ready(&info, sizeof info);
}

} // namespace

int main(int argc, char** argv)
{
    ServerChild child(argc, argv, servePlaylist);
    if (!child.started()) return 1;
    server = child.info<ServerInfo>();

    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
