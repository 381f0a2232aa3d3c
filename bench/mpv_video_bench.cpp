// The video view's drawing cost. A 10-second 1280x720 clip at 25 frames a second plays from a
// loopback HTTP server in real time.
// BM_OpenGlView: on a private Xvfb (Mesa's software OpenGL), a 1280x720 window with the video
// view; drawn_fps counts the window's frames over 4 s of playback (25 means none dropped), and
// dropped/delayed are libmpv's own counters over the run.
// BM_SoftwareFrame: libmpv's software renderer into a 1280x720 image, as the view does without
// OpenGL; reports the time per frame.
#include "app/main/app_bootstrap.h"
#include "app/player/mpv_playback_engine.h"
#include "app/player/mpv_video_output.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/private_x_server.h"
#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <clocale>

Q_IMPORT_QML_PLUGIN(VexiloPlugin)

namespace {

LoopbackHttpServer* server = nullptr;
QTemporaryDir* work = nullptr;

MpvEngineSettings viewSettings()
{
    MpvEngineSettings settings;
    settings.cacheDirectory = work->filePath(QStringLiteral("cache"));
    settings.extraOptions = {{"ao", "null"}, {"hwdec", "no"}, {"gpu-hwdec-interop", "no"}};
    return settings;
}

StreamRequest clipRequest()
{
    StreamRequest request;
    request.url = server->url(QStringLiteral("/hd.mp4")).toString();
    return request;
}

void BM_OpenGlView(benchmark::State& state)
{
    for (auto _ : state) {
        QmlWindow window("Window { width: 1280; height: 720; color: \"black\"\n"
                         "    MpvVideoView { objectName: \"video-view\"; anchors.fill: parent } }");
        MpvPlaybackEngine engine(viewSettings());
        window.item(QStringLiteral("video-view"))->setProperty("engine", QVariant::fromValue<QObject*>(&engine));
        runTask(engine.open(clipRequest()), std::chrono::seconds(20));
        spinUntil([] { return false; }, std::chrono::milliseconds(1000)); // settle
        int frames = 0;
        const auto counting = QObject::connect(window.window(), &QQuickWindow::frameSwapped, [&] { ++frames; });
        QElapsedTimer clock;
        clock.start();
        spinUntil([] { return false; }, std::chrono::milliseconds(4000));
        const double seconds = double(clock.elapsed()) / 1000.0;
        QObject::disconnect(counting);
        state.counters["drawn_fps"] = double(frames) / seconds;
        state.counters["dropped"] =
            runTask(engine.player()->getProperty(QStringLiteral("frame-drop-count"))).toDouble();
        state.counters["delayed"] =
            runTask(engine.player()->getProperty(QStringLiteral("vo-delayed-frame-count"))).toDouble();
        state.counters["gl"] = window.window()->rendererInterface()->graphicsApi() == QSGRendererInterface::OpenGL;
        runTask(engine.dispose(), std::chrono::seconds(12));
    }
}
BENCHMARK(BM_OpenGlView)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_SoftwareFrame(benchmark::State& state)
{
    MpvPlaybackEngine engine(viewSettings());
    QCoro::Task<void> opening = engine.open(clipRequest());
    // The engine's libmpv instance is made on a worker: its output comes a moment later.
    if (!spinUntil([&engine] { return engine.videoOutput() != nullptr; }, std::chrono::seconds(20))) {
        state.SkipWithError("the engine made no video output");
        return;
    }
    std::shared_ptr<MpvVideoOutput> output = engine.videoOutput();
    QImage image(1280, 720, QImage::Format_RGBX8888);
    const int owner = 0;
    // The first render makes the context and switches video on; wait for the opening.
    output->renderSoftware(&owner, image);
    runTask(std::move(opening), std::chrono::seconds(20));
    spinUntil([] { return false; }, std::chrono::milliseconds(500));
    for (auto _ : state) {
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(output->renderSoftware(&owner, image));
    }
    output->freeContext(&owner);
    runTask(engine.dispose(), std::chrono::seconds(12));
}
BENCHMARK(BM_SoftwareFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    PrivateXServer xServer;
    if (!xServer.start()) {
        fprintf(stderr, "%s\n", qPrintable(xServer.error()));
        return 1;
    }
    prepareGraphicsApi();
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    QTemporaryDir folder;
    work = &folder;
    const QString clip = folder.filePath(QStringLiteral("hd.mp4"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=1280x720:rate=25", "-f",
                  "lavfi", "-i", "sine=frequency=440:sample_rate=48000", "-t", "10", "-c:v", "libx264", "-preset",
                  "ultrafast", "-pix_fmt", "yuv420p", "-g", "25", "-c:a", "aac", "-movflags", "+faststart", clip});
    if (!ffmpeg.waitForFinished(120000) || ffmpeg.exitCode() != 0) return 1;
    LoopbackHttpServer http;
    HttpResponse response;
    QFile file(clip);
    if (!file.open(QIODevice::ReadOnly)) return 1;
    response.body = file.readAll();
    response.honourRange = true;
    http.route("/hd.mp4", response);
    server = &http;

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
