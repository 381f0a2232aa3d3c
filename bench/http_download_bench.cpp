// Two 256 MiB movies downloaded at once from a loopback server into partial files, as two
// download slots do. Reported per run: MBps_slowest, the slower of the two transfers in MB/s
// (each timed from its own start to its result); peak_MB, the peak resident memory above what
// the process held before; ui_pause_ms, the longest gap a 1-ms timer on the UI thread saw.
// BM_TwoCurlsAtOnce is the reference: two curls at once from the same server into the same folder,
// without and with the final sync to the disk that a download's part gets.
// The server runs in a child process, so its copy of the bodies is not counted. The files go
// to the folder in VEXILO_BENCH_DIR when set (a disk), else a temporary folder.
#include "app/downloads/http_download.h"
#include "bench/support/process_memory.h"
#include "bench/support/server_child.h"
#include "tests/support/loopback_http_server.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>

#include <chrono>
#include <unistd.h>
#include <utility>

namespace {

constexpr qint64 kBodyBytes = qint64(256) << 20;
quint16 serverPort = 0;

QCoro::Task<void> timedDownload(QString url, QString part, double* seconds, QString* failure)
{
    QElapsedTimer clock;
    clock.start();
    try {
        auto task = downloadToPart(url, {}, part, {}, std::make_shared<DownloadAbort>());
        const HttpDownloadResult result = co_await std::move(task);
        if (result.bytes != kBodyBytes) *failure = QStringLiteral("short file");
    } catch (const std::exception& error) {
        *failure = QString::fromUtf8(error.what());
    }
    *seconds = double(clock.nsecsElapsed()) / 1e9;
}

void BM_TwoDownloadsAtOnce(benchmark::State& state)
{
    const QString base = qEnvironmentVariable("VEXILO_BENCH_DIR");
    QTemporaryDir folder(base.isEmpty() ? QDir::tempPath() + QStringLiteral("/bench-XXXXXX")
                                        : base + QStringLiteral("/bench-XXXXXX"));
    const QString url = QStringLiteral("http://127.0.0.1:%1/movie.mkv").arg(serverPort);
    double slowest = 1e9;
    double peakBytes = 0;
    double longestPause = 0;
    for (auto _ : state) {
        QFile::remove(folder.filePath("a.part"));
        QFile::remove(folder.filePath("b.part"));
        const qint64 before = resetPeakMemory();
        double secondsA = 0, secondsB = 0;
        QString failureA, failureB;
        QElapsedTimer probeClock;
        probeClock.start();
        qint64 lastTick = 0;
        qint64 worstGap = 0;
        QTimer probe;
        probe.setTimerType(Qt::PreciseTimer);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            const qint64 now = probeClock.nsecsElapsed();
            if (lastTick > 0) worstGap = std::max(worstGap, now - lastTick);
            lastTick = now;
        });
        probe.start(1);
        auto a = timedDownload(url, folder.filePath("a.part"), &secondsA, &failureA);
        auto b = timedDownload(url, folder.filePath("b.part"), &secondsB, &failureB);
        // Waits for events as the program's own loop does (the timed overload would spin): the
        // probe wakes it every millisecond.
        QEventLoop loop;
        while (secondsA == 0 || secondsB == 0)
            loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        probe.stop();
        if (!failureA.isEmpty() || !failureB.isEmpty()) {
            state.SkipWithError((failureA + failureB).toUtf8().constData());
            return;
        }
        const double mbps = double(kBodyBytes) / 1e6 / std::max(secondsA, secondsB);
        slowest = std::min(slowest, mbps);
        peakBytes = std::max(peakBytes, double(processStatusBytes("VmHWM") - before));
        longestPause = std::max(longestPause, double(worstGap) / 1e6 - 1.0);
    }
    state.SetBytesProcessed(state.iterations() * 2 * kBodyBytes);
    state.counters["MBps_slowest"] = slowest;
    state.counters["peak_MB"] = peakBytes / 1e6;
    state.counters["ui_pause_ms"] = longestPause;
}

BENCHMARK(BM_TwoDownloadsAtOnce)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The reference: two curl processes fetching the same bodies from the same server into files in
// the same folder at the same time, each timed from the common start to its own end. With the
// argument 1, each file is then synced to the disk (fdatasync) as a download's part is before it
// counts as done.
void BM_TwoCurlsAtOnce(benchmark::State& state)
{
    const bool synced = state.range(0) == 1;
    const QString base = qEnvironmentVariable("VEXILO_BENCH_DIR");
    QTemporaryDir folder(base.isEmpty() ? QDir::tempPath() + QStringLiteral("/bench-XXXXXX")
                                        : base + QStringLiteral("/bench-XXXXXX"));
    const QString url = QStringLiteral("http://127.0.0.1:%1/movie.mkv").arg(serverPort);
    double slowest = 1e9;
    for (auto _ : state) {
        QProcess a, b;
        QElapsedTimer clock;
        clock.start();
        a.start(QStringLiteral("curl"), {QStringLiteral("-sSf"), QStringLiteral("-o"), folder.filePath("a.part"), url});
        b.start(QStringLiteral("curl"), {QStringLiteral("-sSf"), QStringLiteral("-o"), folder.filePath("b.part"), url});
        double seconds = 0;
        for (auto [curl, name] : {std::pair{&a, "a.part"}, std::pair{&b, "b.part"}}) {
            if (!curl->waitForFinished(-1) || curl->exitStatus() != QProcess::NormalExit || curl->exitCode() != 0) {
                state.SkipWithError("curl failed");
                return;
            }
            QFile file(folder.filePath(QString::fromLatin1(name)));
            if (file.size() != kBodyBytes || (synced && (!file.open(QIODevice::ReadWrite) || ::fdatasync(file.handle()) != 0))) {
                state.SkipWithError("curl's file is short or cannot be synced");
                return;
            }
            seconds = std::max(seconds, double(clock.nsecsElapsed()) / 1e9);
        }
        slowest = std::min(slowest, double(kBodyBytes) / 1e6 / seconds);
        QFile::remove(folder.filePath("a.part"));
        QFile::remove(folder.filePath("b.part"));
    }
    state.SetBytesProcessed(state.iterations() * 2 * kBodyBytes);
    state.counters["MBps_slowest"] = slowest;
}

BENCHMARK(BM_TwoCurlsAtOnce)->ArgName("synced")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Serves the body until the child is stopped.
void serveMovie(const ServerChild::Ready& ready)
{
    QByteArray body(kBodyBytes, Qt::Uninitialized);
    for (qint64 i = 0; i < kBodyBytes; ++i)
        body[i] = char(i * 131 + i / 4099);
    LoopbackHttpServer http;
    HttpResponse response = HttpResponse::text(body);
    response.sendWindow = qint64(1) << 20;
    http.route("/movie.mkv", response.withHeader("Content-Type", "video/x-matroska"));
    const quint16 port = http.port();
    ready(&port, sizeof port);
}

} // namespace

int main(int argc, char** argv)
{
    ServerChild child(argc, argv, serveMovie);
    if (!child.started()) return 1;
    serverPort = child.info<quint16>();

    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
