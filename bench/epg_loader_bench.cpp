// Downloads a generated guide of about 300 MB of XMLTV from a loopback HTTP server, plain and
// gzip-compressed, through HttpEpgLoader (worker thread, gzip detection, streaming reader) under
// the filter of the generated 300,000-entry playlist on day 2. Time is the whole load; MB/s
// counts XMLTV text; peak_MB is the peak resident memory of the load above what the process held
// before it. The server runs in a child process so that its copy of the body is not counted.
// The zcat row is the reference for the gzip load: zcat alone inflating the same body.
#include "app/loading/http_epg_loader.h"
#include "bench/support/guide_generator.h"
#include "bench/support/playlist_generator.h"
#include "bench/support/process_memory.h"
#include "bench/support/server_child.h"
#include "bench/support/xmltv_generator.h"
#include "tests/support/loopback_http_server.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QProcess>

#include <chrono>
#include <zlib.h>

using namespace std::chrono_literals;

namespace {

struct ServerInfo {
    quint16 port = 0;
    qint64 textBytes = 0;
    qint64 gzipBytes = 0;
};
ServerInfo server;

// The gzip body as a file too, for the zcat reference (made by the child, removed by the parent).
QString gzipBodyPath()
{
    static const QString path =
        QDir::temp().filePath(QStringLiteral("vexilo-epg-loader-bench-%1.xml.gz").arg(getpid()));
    return path;
}

EpgTime loadTime()
{
    return GuideGeneratorOptions{}.firstDay + 36h;
}

QByteArray gzipOf(const QByteArray& text)
{
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK) std::abort();
    QByteArray out;
    out.resize(qsizetype(deflateBound(&z, uLong(text.size()))));
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.constData()));
    z.avail_in = uInt(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    if (deflate(&z, Z_FINISH) != Z_STREAM_END) std::abort();
    out.resize(qsizetype(z.total_out));
    deflateEnd(&z);
    return out;
}

void BM_GuideLoadFromLoopback(benchmark::State& state)
{
    const bool gzip = state.range(0) != 0;
    const PackedEpgFilter filter = [] {
        const QList<ChannelPtr> playlist = generateChannels({});
        return packedEpgFilterFor(playlist, loadTime() - 3h, loadTime() + 48h);
    }();
    const QUrl url(
        QStringLiteral("http://127.0.0.1:%1/%2").arg(server.port).arg(gzip ? "guide.xml.gz" : "guide.xml"));
    double peakBytes = 0;
    qint64 programmes = 0;
    for (auto _ : state) {
        const qint64 before = resetPeakMemory();
        HttpEpgLoader loader;
        EpgGuidePtr guide;
        bool done = false;
        auto run = [&]() -> QCoro::Task<void> {
            QCoro::Task<EpgGuidePtr> loading = loader.loadPacked({url}, filter);
            try {
                guide = co_await loading;
            } catch (const std::exception& error) {
                state.SkipWithError(error.what());
            }
            done = true;
        };
        QCoro::Task<void> task = run();
        QEventLoop loop;
        while (!done)
            loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        peakBytes = std::max(peakBytes, double(processStatusBytes("VmHWM") - before));
        programmes = guide ? guide->programmeCount() : 0;
        state.PauseTiming();
        guide.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * server.textBytes);
    state.counters["xmltv_MB"] = double(server.textBytes) / 1e6;
    state.counters["body_MB"] = double(gzip ? server.gzipBytes : server.textBytes) / 1e6;
    state.counters["programmes_kept"] = double(programmes);
    state.counters["peak_MB"] = peakBytes / 1e6;
}
BENCHMARK(BM_GuideLoadFromLoopback)
    ->ArgName("gzip")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The reference for the gzip load: `zcat` alone inflating the same body from a file into
// /dev/null, timed the same way (MB/s counts XMLTV text).
void BM_ZcatReference(benchmark::State& state)
{
    for (auto _ : state) {
        QProcess zcat;
        zcat.setStandardOutputFile(QProcess::nullDevice());
        zcat.start(QStringLiteral("zcat"), {gzipBodyPath()});
        if (!zcat.waitForFinished(-1) || zcat.exitStatus() != QProcess::NormalExit || zcat.exitCode() != 0) {
            state.SkipWithError("zcat failed");
            return;
        }
    }
    state.SetBytesProcessed(state.iterations() * server.textBytes);
    state.counters["body_MB"] = double(server.gzipBytes) / 1e6;
}
BENCHMARK(BM_ZcatReference)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Serves the guide until the child is stopped.
void serveGuide(const ServerChild::Ready& ready)
{
    GuideGeneratorOptions options;
    options.programmes = programmesForXmltvBytes(qint64(300) << 20);
    QByteArray text;
    forEachXmltvChunk(options, size_t(1) << 20,
                      [&](std::string_view chunk) { text.append(chunk.data(), qsizetype(chunk.size())); });
    const QByteArray packed = gzipOf(text);
    QFile copy(gzipBodyPath());
    if (!copy.open(QIODevice::WriteOnly) || copy.write(packed) != packed.size()) return;
    copy.close();
    LoopbackHttpServer http;
    http.route("/guide.xml", HttpResponse::text(text).withHeader("Content-Type", "application/xml"));
    http.route("/guide.xml.gz", HttpResponse::text(packed)
                                    .withHeader("Content-Type", "application/xml")
                                    .withHeader("Content-Encoding", "gzip"));
    const ServerInfo info{http.port(), text.size(), packed.size()};
    ready(&info, sizeof info);
}

} // namespace

int main(int argc, char** argv)
{
    gzipBodyPath(); // named before the fork, so both processes use the parent's name
    ServerChild child(argc, argv, serveGuide);
    if (!child.started()) return 1;
    server = child.info<ServerInfo>();

    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    child.stop();
    QFile::remove(gzipBodyPath());
    return 0;
}
