// MP4 conversion of a 60-s 720p H.264 download with the system's ffmpeg: BM_Remux copies
// H.264/AAC from Matroska into MP4; BM_AudioConversion copies the video and turns its AC-3
// sound into AAC. Each run is the whole conversion (probe, run, probe of the result). Reported:
// ui_pause_ms, the longest gap a 1-ms timer on the UI thread saw meanwhile (the conversion runs
// beside it in its own process). The clips are made once, into the folder in VEXILO_BENCH_DIR
// when set, else a temporary folder.
#include "core/downloads/mp4_conversion.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

QTemporaryDir& mp4BenchFolder()
{
    static const QString base = qEnvironmentVariable("VEXILO_BENCH_DIR");
    static QTemporaryDir folder(base.isEmpty() ? QDir::tempPath() + QStringLiteral("/bench-XXXXXX")
                                               : base + QStringLiteral("/bench-XXXXXX"));
    return folder;
}

bool mp4BenchMake(const QStringList& arguments)
{
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("ffmpeg")),
                  QStringList{"-hide_banner", "-loglevel", "error", "-y", "-nostdin"} + arguments);
    return process.waitForFinished(600000) && process.exitCode() == 0;
}

// 60 s of 1280x720 H.264 at 25 frames a second with AC-3 stereo, and the same with AAC.
bool mp4BenchClips()
{
    static const bool made = [] {
        const QString ac3 = mp4BenchFolder().filePath(QStringLiteral("ac3.mkv"));
        const QString aac = mp4BenchFolder().filePath(QStringLiteral("aac.mkv"));
        return mp4BenchMake({"-f", "lavfi", "-i", "testsrc2=size=1280x720:rate=25", "-f", "lavfi", "-i",
                             "sine=frequency=440:sample_rate=48000", "-ac", "2", "-t", "60", "-c:v", "libx264",
                             "-preset", "veryfast", "-b:v", "4000k", "-pix_fmt", "yuv420p", "-c:a", "ac3", ac3}) &&
               mp4BenchMake({"-i", ac3, "-c:v", "copy", "-c:a", "aac", aac});
    }();
    return made;
}

void mp4BenchConvert(benchmark::State& state, const QString& clip, ConversionState expected)
{
    if (QStandardPaths::findExecutable(QStringLiteral("ffmpeg")).isEmpty() || !mp4BenchClips()) {
        state.SkipWithError("no ffmpeg, or the clips could not be made");
        return;
    }
    const QString input = mp4BenchFolder().filePath(clip);
    const QString output = input + QStringLiteral(".convirtiendo");
    auto runner = std::make_shared<FfmpegConversionRunner>(
        FfmpegRunner(QStandardPaths::findExecutable(QStringLiteral("ffmpeg"))));
    double longestPause = 0;
    for (auto _ : state) {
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
        std::optional<ConvertOutcome> outcome;
        auto converting = [](QString in, QString out, std::shared_ptr<ConversionRunner> r,
                             std::optional<ConvertOutcome>* result) -> QCoro::Task<void> {
            QCoro::Task<ConvertOutcome> task = convertToMp4(in, out, {}, nullptr, r);
            *result = co_await std::move(task);
        }(input, output, runner, &outcome);
        QEventLoop loop;
        while (!outcome) loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
        probe.stop();
        if (outcome->state != expected) {
            state.SkipWithError(("unexpected outcome: " + outcome->detail.value_or(QString())).toUtf8().constData());
            return;
        }
        longestPause = std::max(longestPause, double(worstGap) / 1e6 - 1.0);
        QFile::remove(output);
    }
    state.counters["ui_pause_ms"] = longestPause;
}

void BM_Remux(benchmark::State& state)
{
    mp4BenchConvert(state, QStringLiteral("aac.mkv"), ConversionState::copied);
}

void BM_AudioConversion(benchmark::State& state)
{
    mp4BenchConvert(state, QStringLiteral("ac3.mkv"), ConversionState::audioConverted);
}

BENCHMARK(BM_Remux)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_AudioConversion)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
