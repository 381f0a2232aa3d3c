// Opens a 5-second clip from a loopback HTTP server with the libmpv engine, playing in real
// time without screen or sound, as the player controller's play() does.
// first_frame_ms: from open() to the first decoded picture; open_ms: until open() completes
// (the first position above 300 ms); engine_MB: resident memory of one open engine above what
// the process held before. The cycles benchmark opens and disposes 100 engines and reports
// growth_MB, the resident memory after the 50th cycle above that after the first, and
// settled_growth_MB, what the next 50 cycles add (run with MALLOC_ARENA_MAX=1 to see the
// growth without glibc's per-thread arenas).
// The server runs in a child process so that its copy of the clip is not counted.
#include "app/player/mpv_playback_engine.h"
#include "bench/support/process_memory.h"
#include "bench/support/server_child.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/media_clips.h"
#include "tests/support/run_task.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <clocale>

namespace {

quint16 serverPort = 0;

MpvEngineSettings benchSettings(const QString& cacheFolder)
{
    MpvEngineSettings settings;
    settings.headless = true;
    settings.cacheDirectory = cacheFolder;
    settings.extraOptions = {{"ao", "null"}, {"hwdec", "no"}, {"gpu-hwdec-interop", "no"}};
    return settings;
}

StreamRequest clipRequest()
{
    StreamRequest request;
    request.url = QStringLiteral("http://127.0.0.1:%1/clip.mp4").arg(serverPort);
    return request;
}

void BM_MpvOpenToFirstFrame(benchmark::State& state)
{
    QTemporaryDir cache;
    double firstFrameMs = 0;
    double openMs = 0;
    double engineBytes = 0;
    for (auto _ : state) {
        const qint64 before = resetPeakMemory();
        MpvPlaybackEngine engine(benchSettings(cache.path()));
        QElapsedTimer clock;
        clock.start();
        qint64 firstFrame = -1;
        QCoro::Task<void> opening = engine.open(clipRequest());
        // The player exists once open() has started; its first decoded picture sets the size.
        QObject::connect(engine.player(), &MpvPlayer::videoSizeChanged, [&] {
            if (firstFrame < 0) firstFrame = clock.elapsed();
        });
        runTask(std::move(opening), std::chrono::seconds(20));
        openMs += double(clock.elapsed());
        firstFrameMs += double(firstFrame);
        engineBytes += double(processStatusBytes("VmRSS") - before);
        runTask(engine.dispose());
    }
    const double runs = double(state.iterations());
    state.counters["first_frame_ms"] = firstFrameMs / runs;
    state.counters["open_ms"] = openMs / runs;
    state.counters["engine_MB"] = engineBytes / runs / (1024.0 * 1024.0);
}
BENCHMARK(BM_MpvOpenToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

void BM_MpvOpenDisposeCycles(benchmark::State& state)
{
    QTemporaryDir cache;
    for (auto _ : state) {
        // Resident memory after the first cycle, after 50 and after 100. The first 50 include
        // glibc's arenas of libmpv's threads filling up: freed memory stays with the arena of
        // the thread that freed it, up to eight arenas per core. What grows in the second 50
        // would be a leak.
        qint64 afterFirst = 0;
        qint64 after50 = 0;
        for (int cycle = 1; cycle <= 100; ++cycle) {
            MpvPlaybackEngine engine(benchSettings(cache.path()));
            runTask(engine.open(clipRequest()), std::chrono::seconds(20));
            runTask(engine.dispose());
            if (cycle == 1) afterFirst = resetPeakMemory();
            if (cycle == 50) after50 = resetPeakMemory();
        }
        const qint64 after100 = resetPeakMemory();
        state.counters["growth_MB"] = double(after50 - afterFirst) / (1024.0 * 1024.0);
        state.counters["settled_growth_MB"] = double(after100 - after50) / (1024.0 * 1024.0);
    }
}
BENCHMARK(BM_MpvOpenDisposeCycles)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

// Serves the clip until the child is stopped.
void serveClip(const ServerChild::Ready& ready)
{
    LoopbackHttpServer http;
    HttpResponse clip;
    clip.body = MediaClips::readAll(MediaClips::mp4());
    clip.honourRange = true;
    http.route("/clip.mp4", clip);
    const quint16 port = http.port();
    ready(&port, sizeof port);
}

} // namespace

int main(int argc, char** argv)
{
    ServerChild child(argc, argv, serveClip);
    if (!child.started()) return 1;
    serverPort = child.info<quint16>();

    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
