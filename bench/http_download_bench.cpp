// Two 256 MiB movies downloaded at once from a loopback server into partial files, as two
// download slots do. Reported per run: MBps_slowest, the slower of the two transfers in MB/s
// (each timed from its own start to its result); peak_MB, the peak resident memory above what
// the process held before; ui_pause_ms and ui_p99_ms, the longest and the 99th percentile
// stretch a 1-ms timer on the UI thread saw beyond its millisecond during the transfers, and
// idle_pause_ms and idle_p99_ms the same for as long again right after each one without
// transfers (untimed), so what the transfers cause is the difference on the same load;
// progress_calls, the most progress calls one download made on the UI thread, progress_per_s
// the most per second of its transfer besides its first count (the head's) and its last.
// BM_TwoCurlsAtOnce is the reference: two curls at once from the same server into the same folder,
// without and with the final sync to the disk that a download's part gets.
// BM_TwoPartWritersAtOnce is the disk's share alone, without the network: what the durability of
// the parts costs on this disk.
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

#include <algorithm>
#include <chrono>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr qint64 kBodyBytes = qint64(256) << 20;
quint16 serverPort = 0;

// Stretches of the UI thread beyond the millisecond of a 1-ms timer, while it runs.
class DownloadBenchProbe {
public:
    DownloadBenchProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last > 0) m_stretchesMs.push_back(std::max(0.0, double(now - m_last) / 1e6 - 1.0));
            m_last = now;
        });
    }
    void start()
    {
        m_stretchesMs.clear();
        m_last = 0;
        m_clock.start();
        m_timer.start(1);
    }
    void stop() { m_timer.stop(); }
    double worstMs() const
    {
        return m_stretchesMs.empty() ? 0 : *std::max_element(m_stretchesMs.begin(), m_stretchesMs.end());
    }
    double p99Ms() const
    {
        if (m_stretchesMs.empty()) return 0;
        std::vector<double> sorted = m_stretchesMs;
        const auto at = sorted.begin() + qsizetype(double(sorted.size() - 1) * 0.99);
        std::nth_element(sorted.begin(), at, sorted.end());
        return *at;
    }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0;
    std::vector<double> m_stretchesMs;
};

QCoro::Task<void> timedDownload(QString url, QString part, double* seconds, QString* failure,
                                int* progressCalls)
{
    QElapsedTimer clock;
    clock.start();
    try {
        auto task = downloadToPart(
            url, {}, part, [progressCalls](qint64, std::optional<qint64>) { ++*progressCalls; },
            std::make_shared<DownloadAbort>());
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
    double worstStretch = 0, worstP99 = 0, idleStretch = 0, idleP99 = 0;
    int mostProgressCalls = 0;
    double mostProgressPerSecond = 0;
    DownloadBenchProbe probe;
    // Waits for events as the program's own loop does (the timed overload would spin): the probe
    // wakes it every millisecond.
    QEventLoop loop;
    for (auto _ : state) {
        QFile::remove(folder.filePath("a.part"));
        QFile::remove(folder.filePath("b.part"));
        const qint64 before = resetPeakMemory();
        double secondsA = 0, secondsB = 0;
        QString failureA, failureB;
        int callsA = 0, callsB = 0;
        probe.start();
        QElapsedTimer together;
        together.start();
        auto a = timedDownload(url, folder.filePath("a.part"), &secondsA, &failureA, &callsA);
        auto b = timedDownload(url, folder.filePath("b.part"), &secondsB, &failureB, &callsB);
        while (secondsA == 0 || secondsB == 0)
            loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        probe.stop();
        const qint64 transfersNs = together.nsecsElapsed();
        if (!failureA.isEmpty() || !failureB.isEmpty()) {
            state.SkipWithError((failureA + failureB).toUtf8().constData());
            return;
        }
        const double mbps = double(kBodyBytes) / 1e6 / std::max(secondsA, secondsB);
        slowest = std::min(slowest, mbps);
        peakBytes = std::max(peakBytes, double(processStatusBytes("VmHWM") - before));
        worstStretch = std::max(worstStretch, probe.worstMs());
        worstP99 = std::max(worstP99, probe.p99Ms());
        mostProgressCalls = std::max({mostProgressCalls, callsA, callsB});
        mostProgressPerSecond =
            std::max({mostProgressPerSecond, (callsA - 2) / secondsA, (callsB - 2) / secondsB});

        state.PauseTiming();
        probe.start();
        QElapsedTimer idle;
        idle.start();
        while (idle.nsecsElapsed() < transfersNs)
            loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        probe.stop();
        idleStretch = std::max(idleStretch, probe.worstMs());
        idleP99 = std::max(idleP99, probe.p99Ms());
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * 2 * kBodyBytes);
    state.counters["MBps_slowest"] = slowest;
    state.counters["peak_MB"] = peakBytes / 1e6;
    state.counters["ui_pause_ms"] = worstStretch;
    state.counters["ui_p99_ms"] = worstP99;
    state.counters["idle_pause_ms"] = idleStretch;
    state.counters["idle_p99_ms"] = idleP99;
    state.counters["progress_calls"] = mostProgressCalls;
    state.counters["progress_per_s"] = mostProgressPerSecond;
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

// The disk's share alone: the same bytes pushed from memory into two partial files at once through
// the part writer, in the pieces and with the bound on waiting bytes a download uses, as fast as
// the writer takes them, each timed until its file is synced and closed.
void BM_TwoPartWritersAtOnce(benchmark::State& state)
{
    const QString base = qEnvironmentVariable("VEXILO_BENCH_DIR");
    QTemporaryDir folder(base.isEmpty() ? QDir::tempPath() + QStringLiteral("/bench-XXXXXX")
                                        : base + QStringLiteral("/bench-XXXXXX"));
    constexpr qint64 pieceBytes = qint64(512) << 10;
    constexpr qint64 waitingBound = qint64(1) << 20;
    const QByteArray piece(pieceBytes, 'v');
    double slowest = 1e9;
    QEventLoop loop;
    for (auto _ : state) {
        struct Slot {
            std::unique_ptr<PartFileWriter> writer;
            qint64 pushed = 0;
            double seconds = 0;
        } writers[2];
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < 2; ++i) {
            const QString path = folder.filePath(QStringLiteral("%1.part").arg(i));
            QFile::remove(path);
            writers[i].writer = std::make_unique<PartFileWriter>(path, false, [] {});
        }
        for (;;) {
            for (Slot& slot : writers) {
                if (slot.seconds > 0) continue;
                while (slot.pushed < kBodyBytes && slot.writer->waiting() < waitingBound) {
                    slot.writer->push(piece);
                    slot.pushed += pieceBytes;
                }
                if (slot.pushed == kBodyBytes) slot.writer->finish();
                if (slot.writer->closed()) slot.seconds = double(clock.nsecsElapsed()) / 1e9;
            }
            if (writers[0].seconds > 0 && writers[1].seconds > 0) break;
            loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        }
        for (const Slot& slot : writers) {
            if (slot.writer->error()) {
                state.SkipWithError("a part could not be written");
                return;
            }
        }
        const double seconds = std::max(writers[0].seconds, writers[1].seconds);
        slowest = std::min(slowest, double(kBodyBytes) / 1e6 / seconds);
    }
    state.SetBytesProcessed(state.iterations() * 2 * kBodyBytes);
    state.counters["MBps_slowest"] = slowest;
}

BENCHMARK(BM_TwoPartWritersAtOnce)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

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
