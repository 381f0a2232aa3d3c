// A play started from the player view, in a fresh process each run, as a user starts one a
// couple of seconds after the home shows: the first play of the process, then a later one
// after the first has played a second. Each is measured from the play's start (the click) to
// the stream's request at a loopback server (stream_ms, later_stream_ms) and to the window's
// first frame that shows the picture (frame_ms, later_frame_ms); frame_ratio is the first play's
// frame time over the later one's; reaction_ms is the click to the first frame drawn after it,
// carried_ms to the first frame that carries the click's change (synchronized with the UI thread
// after the click), carried_frames how many frames were drawn before that one (0: the first frame
// after the click shows its change); click_ms is the click's own work on the UI thread (the entry
// set and the play started, up to the play's first wait); ui_stretch_ms the longest the UI thread
// went without running a 1-ms timer from the click to the picture, the click's own work included.
// warmup_step_ms is the longest step the video warm-up ran on the window's render thread before
// the first click (the longest a frame of the window could have waited for it; largest of the
// runs), warmed_runs the share of runs whose window the warm-up had drawn in by then.
// playing_frame_ms is the longest frame of the window's render thread (from its sync, or its
// render when it did not sync, to the end of its render) while the first play's picture plays,
// up to the later click: how long a click's sync may wait for the frame being drawn (largest of
// the runs). later_sync_ms is the longest sync (the UI thread held) from the later click to its
// picture, while the first play's picture goes (largest of the runs).
// The later click comes at another moment of the first play's frame cycle in each run, as a
// user's click would: at a fixed one, how long it waits for the frame being drawn would depend
// on when the first play's picture came. The player view and
// libmpv's OpenGL view draw on a private Xvfb (Mesa's software OpenGL), with the shader caches
// warm as on every start after the first: Qt's, Mesa's and libmpv's caches kept in the bench's
// own folder and filled by an unmeasured run.
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QProcess>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <cstdio>
#include <ctime>
#include <vector>

#include "app/l10n/app_l10n_context.h"
#include "app/main/app_bootstrap.h"
#include "app/player/channel_ref.h"
#include "app/player/mpv_video_warmup.h"
#include "app/player/platform_player.h"
#include "tests/support/loopback_http_server.h"
#include "tests/support/media_clips.h"
#include "tests/support/private_x_server.h"
#include "tests/support/qml_window.h"
#include "tests/support/run_task.h"

#if __has_include("app/player/mpv_player_reserve.h")
#define VEXILO_FIRST_PLAY_PREPARES 1
#endif

Q_IMPORT_QML_PLUGIN(VexiloPlugin)

namespace {

double firstPlayBootMs()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// The clip's top-left quadrant is red: a frame whose pixel there is red shows the picture. After
// a click the watch waits for a frame without it (the previous play's picture gone), then for
// one with it.
std::atomic<double> firstPlayRedAt{0};
std::atomic<double> firstPlayFrameAfterClickAt{0};
// The click's time, and the start of the synchronization of the frame being drawn: a frame
// synchronized after the click carries its change.
std::atomic<double> firstPlayClickedAt{0};
std::atomic<double> firstPlaySyncedAt{0};
std::atomic<double> firstPlayCarriedAt{0};
std::atomic<int> firstPlayFramesBeforeCarried{0};
enum FirstPlayWatch { notWatching, awaitingOther, awaitingRed };
std::atomic<int> firstPlayWatch{notWatching};
// The render thread's frames: when the one being drawn began, and the longest so far while
// measured; the longest sync while measured.
std::atomic<double> firstPlayFrameBeganAt{0};
std::atomic<bool> firstPlayFrameSynced{false};
std::atomic<bool> firstPlayMeasuringFrames{false};
std::atomic<double> firstPlayLongestFrame{0};
std::atomic<bool> firstPlayMeasuringSyncs{false};
std::atomic<double> firstPlayLongestSync{0};

void firstPlayNoteLongest(std::atomic<double>& longest, double value)
{
    double seen = longest;
    while (value > seen && !longest.compare_exchange_weak(seen, value)) {
    }
}

struct FirstPlayTimes {
    double stream = 0;
    double frame = 0;
    double reaction = 0;
    double uiStretch = 0;
    double carried = 0;
    double carriedFrames = 0;
    double click = 0;
};
constexpr int firstPlayColumns = 18;
// The frame cycle of the clip (25 frames a second) the later click's moment is spread over.
constexpr double firstPlayFrameCycleMs = 40;
constexpr int firstPlayRuns = 7;

// The longest gap between two runs of a 1-ms timer on the UI thread since the last reset.
class FirstPlayUiProbe {
public:
    FirstPlayUiProbe()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { mark(); });
        timer_.start(1);
    }
    void reset()
    {
        longest_ = 0;
        last_ = firstPlayBootMs();
    }
    double longestMs()
    {
        mark();
        return longest_;
    }

private:
    void mark()
    {
        const double now = firstPlayBootMs();
        longest_ = std::max(longest_, now - last_);
        last_ = now;
    }
    QTimer timer_;
    double last_ = 0;
    double longest_ = 0;
};

int runFirstPlayChild(int argc, char** argv)
{
    prepareGraphicsApi();
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    configureApplication(app);
    PlatformEngineSettings engines;
    engines.mpv.cacheDirectory = qEnvironmentVariable("VEXILO_FIRST_PLAY_CACHE");
    engines.mpv.extraOptions = {{"ao", "null"}, {"hwdec", "no"}, {"gpu-hwdec-interop", "no"}};
    setPlatformEngineSettings(engines);

    std::atomic<double> requestedAt[3] = {0, 0, 0};
    LoopbackHttpServer server;
    HttpResponse clip;
    clip.body = MediaClips::readAll(MediaClips::quadrants());
    clip.honourRange = true;
    for (int i = 1; i <= 2; ++i) {
        server.route("/live/" + QByteArray::number(i) + ".mp4", [&requestedAt, i, clip](const HttpRequest&) {
            double none = 0;
            requestedAt[i].compare_exchange_strong(none, firstPlayBootMs());
            return clip;
        });
    }

    std::unique_ptr<PlayerController> controller = createPlatformPlayer();
    std::unique_ptr<AppL10nContext> l10n;
    QmlWindow window("Window { id: root; width: 640; height: 360; color: \"black\"\n"
                     "    property QtObject player: null\n"
                     "    property var entry: null\n"
                     "    PlayerView { anchors.fill: parent; player: root.player; item: root.entry; fullscreen: true } }",
                     [&l10n](QQmlEngine& engine) { l10n = std::make_unique<AppL10nContext>(engine); });
    if (!window.window()) return 2;
    window.window()->setProperty("player", QVariant::fromValue<QObject*>(controller.get()));
    QQuickWindow* quick = window.window();
    QObject::connect(
        quick, &QQuickWindow::beforeSynchronizing, quick,
        [] {
            firstPlaySyncedAt = firstPlayBootMs();
            firstPlayFrameBeganAt = firstPlaySyncedAt.load();
            firstPlayFrameSynced = true;
        },
        Qt::DirectConnection);
    QObject::connect(
        quick, &QQuickWindow::afterSynchronizing, quick,
        [] {
            if (firstPlayMeasuringSyncs)
                firstPlayNoteLongest(firstPlayLongestSync, firstPlayBootMs() - firstPlaySyncedAt);
        },
        Qt::DirectConnection);
    QObject::connect(
        quick, &QQuickWindow::beforeRendering, quick,
        [] {
            if (!firstPlayFrameSynced) firstPlayFrameBeganAt = firstPlayBootMs();
        },
        Qt::DirectConnection);
    QObject::connect(
        quick, &QQuickWindow::afterRendering, quick,
        [] {
            if (firstPlayMeasuringFrames)
                firstPlayNoteLongest(firstPlayLongestFrame, firstPlayBootMs() - firstPlayFrameBeganAt);
            firstPlayFrameSynced = false;
        },
        Qt::DirectConnection);
    QObject::connect(
        quick, &QQuickWindow::afterRendering, quick,
        [] {
            const double clicked = firstPlayClickedAt;
            if (clicked == 0 || firstPlayCarriedAt != 0) return;
            if (firstPlaySyncedAt > clicked)
                firstPlayCarriedAt = firstPlayBootMs();
            else
                ++firstPlayFramesBeforeCarried;
        },
        Qt::DirectConnection);
    QObject::connect(
        quick, &QQuickWindow::afterRendering, quick,
        [quick] {
            const int watch = firstPlayWatch;
            if (watch == notWatching) return;
            double none = 0;
            firstPlayFrameAfterClickAt.compare_exchange_strong(none, firstPlayBootMs());
            QOpenGLContext* context = QOpenGLContext::currentContext();
            if (!context) return;
            const qreal ratio = quick->effectiveDevicePixelRatio();
            const int x = int(quick->width() * ratio / 4);
            const int y = int(quick->height() * ratio * 3 / 4); // from the bottom
            unsigned char pixel[4] = {};
            // The scene's recorded commands run first.
            quick->beginExternalCommands();
            QOpenGLFunctions* gl = context->functions();
            gl->glBindFramebuffer(GL_FRAMEBUFFER, context->defaultFramebufferObject());
            gl->glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
            quick->endExternalCommands();
            const bool red = pixel[0] > 160 && pixel[1] < 90 && pixel[2] < 90;
            if (watch == awaitingOther && !red) firstPlayWatch = awaitingRed;
            if (watch == awaitingRed && red) {
                firstPlayRedAt = firstPlayBootMs();
                firstPlayWatch = notWatching;
            }
        },
        Qt::DirectConnection);
    // The home shows; libmpv is prepared meanwhile, and the user clicks a little later.
    window.settle();
#ifdef VEXILO_FIRST_PLAY_PREPARES
    preparePlatformEngine(quick);
#endif
    spinUntil([] { return false; }, std::chrono::milliseconds(2500));
    const double warmupStepMs = double(MpvVideoWarmup::longestWindowStep().count()) / 1000.0;
    const bool warmed = MpvVideoWarmup::warmed(quick);

    std::vector<QCoro::Task<void>> plays;
    FirstPlayTimes times[3];
    double playingFrameMs = 0;
    FirstPlayUiProbe probe;
    const int run = qEnvironmentVariableIntValue("VEXILO_FIRST_PLAY_RUN");
    const auto laterClickAfter = std::chrono::milliseconds(
        1000 + qRound(firstPlayFrameCycleMs * (run % firstPlayRuns) / firstPlayRuns));
    for (int i = 1; i <= 2; ++i) {
        ChannelFields fields;
        fields.name = QStringLiteral("Canal %1").arg(i);
        fields.url = server.url(QStringLiteral("/live/%1.mp4").arg(i)).toString();
        const ChannelPtr entry = Channel::create(fields);
        firstPlayRedAt = 0;
        firstPlayFrameAfterClickAt = 0;
        firstPlayCarriedAt = 0;
        firstPlayFramesBeforeCarried = 0;
        firstPlayWatch = notWatching;
        probe.reset();
        const double clicked = firstPlayBootMs();
        firstPlayClickedAt = clicked;
        firstPlayMeasuringFrames = false;
        if (i == 2) playingFrameMs = firstPlayLongestFrame;
        firstPlayMeasuringSyncs = i == 2;
        window.window()->setProperty("entry", QVariant::fromValue(ChannelRef(entry)));
        plays.push_back(controller->play(entry));
        const double clickWork = firstPlayBootMs() - clicked;
        firstPlayWatch = awaitingOther;
        if (!spinUntil([&] {
                quick->update();
                return firstPlayRedAt != 0 && requestedAt[i] != 0 && firstPlayCarriedAt != 0;
            },
                       std::chrono::seconds(20)))
            return 3;
        times[i] = {requestedAt[i] - clicked,
                    firstPlayRedAt - clicked,
                    firstPlayFrameAfterClickAt - clicked,
                    probe.longestMs(),
                    firstPlayCarriedAt - clicked,
                    double(firstPlayFramesBeforeCarried),
                    clickWork};
        firstPlayClickedAt = 0;
        firstPlayMeasuringSyncs = false;
        firstPlayLongestFrame = 0;
        firstPlayMeasuringFrames = true;
        spinUntil([] { return false; }, laterClickAfter);
    }
    std::printf("%.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.3f %.0f %.0f %.3f %.3f %.3f %d %.3f %.3f\n",
                times[1].stream, times[1].frame, times[2].stream, times[2].frame, times[1].reaction,
                times[2].reaction, times[1].uiStretch, times[2].uiStretch, times[1].carried, times[2].carried,
                times[1].carriedFrames, times[2].carriedFrames, times[1].click, times[2].click, warmupStepMs,
                int(warmed), playingFrameMs, firstPlayLongestSync.load());
    std::fflush(stdout);
    controller.reset();
    return 0;
}

double firstPlayMedian(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

void FirstAndLaterPlay(benchmark::State& state)
{
    static QTemporaryDir cache;
    std::vector<double> columns[firstPlayColumns];
    bool warmed = false;
    int runs = 0;
    for (auto _ : state) {
        for (int run = warmed ? 0 : -1; run < 1; ++run) {
            QProcess child;
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QStringLiteral("VEXILO_FIRST_PLAY_CHILD"), QStringLiteral("1"));
            environment.insert(QStringLiteral("VEXILO_FIRST_PLAY_CACHE"), cache.path());
            environment.insert(QStringLiteral("VEXILO_FIRST_PLAY_RUN"), QString::number(runs));
            environment.insert(QStringLiteral("XDG_CACHE_HOME"), cache.filePath(QStringLiteral("xdg")));
            // The private X server keeps tests' shader caches off; a user's start has them, and
            // here they live in the bench's own folder.
            environment.remove(QStringLiteral("QT_DISABLE_SHADER_DISK_CACHE"));
            environment.remove(QStringLiteral("MESA_SHADER_CACHE_DISABLE"));
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            child.start(QCoreApplication::applicationFilePath(), {});
            if (!child.waitForFinished(60000)) child.kill();
            child.waitForFinished(5000);
            const QList<QByteArray> values = child.readAllStandardOutput().trimmed().split(' ');
            if (child.exitCode() != 0 || values.size() != firstPlayColumns) {
                state.SkipWithError("the child process did not show both plays");
                return;
            }
            warmed = true;
            if (run < 0) continue; // the shader cache's run
            ++runs;
            for (int i = 0; i < firstPlayColumns; ++i) columns[i].push_back(values[i].toDouble());
            state.SetIterationTime(values[1].toDouble() / 1000.0);
            std::fprintf(stderr,
                         "first play: stream %s ms, frame %s ms, reaction %s ms, carried %s ms after %s frames, "
                         "click %s ms, UI stretch %s ms; later play: stream %s ms, frame %s ms, reaction %s ms, "
                         "carried %s ms after %s frames, click %s ms, UI stretch %s ms, longest sync %s ms; "
                         "warm-up: longest step in the window %s ms, warmed %s; longest render-thread frame "
                         "while playing %s ms\n",
                         values[0].constData(), values[1].constData(), values[4].constData(), values[8].constData(),
                         values[10].constData(), values[12].constData(), values[6].constData(), values[2].constData(),
                         values[3].constData(), values[5].constData(), values[9].constData(), values[11].constData(),
                         values[13].constData(), values[7].constData(), values[17].constData(),
                         values[14].constData(), values[15].constData(), values[16].constData());
        }
    }
    state.counters["stream_ms"] = firstPlayMedian(columns[0]);
    state.counters["frame_ms"] = firstPlayMedian(columns[1]);
    state.counters["later_stream_ms"] = firstPlayMedian(columns[2]);
    state.counters["later_frame_ms"] = firstPlayMedian(columns[3]);
    state.counters["reaction_ms"] = std::max(firstPlayMedian(columns[4]), firstPlayMedian(columns[5]));
    state.counters["ui_stretch_ms"] = std::max(firstPlayMedian(columns[6]), firstPlayMedian(columns[7]));
    state.counters["carried_ms"] = std::max(firstPlayMedian(columns[8]), firstPlayMedian(columns[9]));
    state.counters["carried_frames"] = std::max(firstPlayMedian(columns[10]), firstPlayMedian(columns[11]));
    state.counters["click_ms"] = std::max(firstPlayMedian(columns[12]), firstPlayMedian(columns[13]));
    state.counters["warmup_step_ms"] = *std::max_element(columns[14].begin(), columns[14].end());
    state.counters["playing_frame_ms"] = *std::max_element(columns[16].begin(), columns[16].end());
    state.counters["later_sync_ms"] = *std::max_element(columns[17].begin(), columns[17].end());
    state.counters["warmed_runs"] =
        double(std::count(columns[15].begin(), columns[15].end(), 1.0)) / double(columns[15].size());
    if (firstPlayMedian(columns[3]) > 0)
        state.counters["frame_ratio"] = firstPlayMedian(columns[1]) / firstPlayMedian(columns[3]);
}
BENCHMARK(FirstAndLaterPlay)->UseManualTime()->Iterations(firstPlayRuns)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("VEXILO_FIRST_PLAY_CHILD")) return runFirstPlayChild(argc, argv);
    PrivateXServer xServer;
    if (!xServer.start()) {
        std::fprintf(stderr, "%s\n", qPrintable(xServer.error()));
        return 1;
    }
    QGuiApplication app(argc, argv);
    // Made once here, so no child spends its time on ffmpeg.
    MediaClips::quadrants();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
