// Start-up of the main window with a stored 300,000-entry playlist and the organizer's profiles
// of it, in a fresh process each run:
// the program's services, the application controller reading the snapshot, and the root view,
// measured from the moment the process is started to the first frame that shows a browsable
// item of the chosen home view (a gallery card, or a channel row of the classic home). The
// parent generates the playlist's snapshot once in a temporary data folder (under the program's
// own application name, so the child finds it) and starts itself as the child; the child reports
// the time of that frame and its peak resident memory. The children draw offscreen, but for the
// row that draws on a private Xvfb with OpenGL. Every link of the list (logos, artwork, streams,
// guides) and the update service point at a loopback server of the parent, so nothing is looked
// up outside the machine.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <clocale>
#include <functional>
#include <memory>
#include <mutex>
#include <map>
#include <utility>
#include <optional>
#include <string>
#include <vector>
#include <cstdio>
#include <ctime>
#include <pthread.h>
#include <unistd.h>

#include "app/app/app_controller.h"
#include "app/l10n/app_l10n_context.h"
#include "app/main/app_bootstrap.h"
#include "app/main/main_window_program.h"
#include "app/organize/channel_organizer.h"
#include "app/organize/organizer_profile_cache.h"
#include "app/stores/app_data.h"
#include "app/stores/secure_key_value_store.h"
#include "bench/support/loopback_body_server.h"
#include "bench/support/m3u_playlist_generator.h"
#include "bench/support/process_memory.h"
#include "core/m3u/m3u_chunked_parser.h"
#include "core/organize/organize_job.h"
#include "core/snapshots/playlist_cache_key.h"
#include "core/snapshots/playlist_snapshot_stream.h"
#include "core/sources/m3u_url_source.h"
#include "core/util/service_host.h"
#include "core/util/startup_marks.h"
#include "core/util/whole_file.h"
#include "tests/support/private_x_server.h"

Q_IMPORT_QML_PLUGIN(VexiloPlugin)

namespace {

constexpr int kEntries = 300000;

// Milliseconds on the boot clock, which the parent and the child share.
double bootClockMs()
{
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}

// Milliseconds of processor time a thread has used, read from any thread.
double threadCpuMs(clockid_t clock)
{
    timespec used{};
    clock_gettime(clock, &used);
    return double(used.tv_sec) * 1000.0 + double(used.tv_nsec) / 1e6;
}

// The first item of that name the window shows: visible, with a size, inside the window.
QQuickItem* startupShownItem(QQuickItem* item, const QString& name, const QRectF& window)
{
    if (!item || !item->isVisible()) return nullptr;
    if (item->objectName() == name && item->width() > 0 && item->height() > 0 &&
        item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).intersects(window))
        return item;
    for (QQuickItem* child : item->childItems()) {
        if (QQuickItem* found = startupShownItem(child, name, window)) return found;
    }
    return nullptr;
}

// A 1x1 PNG: the body of every logo and artwork link.
const QByteArray& startupPixelPng()
{
    static const QByteArray png = QByteArray::fromBase64(
        "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==");
    return png;
}

// The loopback server every generated link points at: pictures for image links, an empty
// guide for guide links, and nothing for the rest (streams are never played here).
LoopbackBodyServer& startupLinkServer()
{
    static const QByteArray emptyGuide = "<?xml version=\"1.0\"?><tv></tv>";
    static const QByteArray nothing;
    static LoopbackBodyServer server([](const QByteArray& target) -> const QByteArray& {
        if (target.endsWith(".png") || target.endsWith(".jpg")) return startupPixelPng();
        if (target.contains("xmltv") || target.contains("guide")) return emptyGuide;
        return nothing;
    });
    return server;
}

int runChild(int argc, char** argv)
{
    startupMark("main");
    prepareGraphicsApi();
    QGuiApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    configureApplication(app);
    QQmlApplicationEngine engine;
    AppL10nContext l10n(engine);
    // The update service and the online probe stay on the parent's loopback server.
    const QString links = qEnvironmentVariable("VEXILO_STARTUP_LINKS");
    overrideMakerServiceHost(QUrl(links).authority());
    StartupOptions options;
    options.updateOrigin = QUrl(links);
    options.onlineProbe = []() -> QCoro::Task<bool> { co_return true; };
    const QString wanted = qEnvironmentVariable("VEXILO_STARTUP_ITEM");
    // Watching on after the first frame: the UI thread's stretches, seen by a 1-ms probe timer
    // (a stretch is the time between two of its ticks, when longer than a frame), with the
    // processor time the UI thread used by their start and end: what it worked itself, whatever
    // it waited for (the render thread, the disk) or however long the machine kept it off a core.
    const int watchMs = qEnvironmentVariableIntValue("VEXILO_STARTUP_WATCH_MS");
    struct Stretch {
        double at; // boot ms
        double length;
        double cpuFrom; // the UI thread's processor ms
        double cpuTo;
    };
    std::vector<Stretch> stretches;
    clockid_t uiCpuClock{};
    pthread_getcpuclockid(pthread_self(), &uiCpuClock);
    std::atomic<double> uiCpuAtShown = 0.0;
    // When the UI thread waited on the scene graph: from the end of its frame's animations to the
    // end of the sync (the threaded loop holds it that long: the sync itself, and the rest of the
    // frame the render thread was still drawing), and the frames drawn on the UI thread itself
    // (offscreen, in software). Boot ms at the start and the end, written from the render thread.
    std::mutex graphMutex;
    std::vector<std::pair<double, double>> syncWaits;
    std::vector<std::pair<double, double>> uiDraws;
    double organizedAt = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    double lastTick = bootClockMs();
    double lastCpu = threadCpuMs(uiCpuClock);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double now = bootClockMs();
        const double cpu = threadCpuMs(uiCpuClock);
        if (now - lastTick > 16.0) stretches.push_back({lastTick, now - lastTick, lastCpu, cpu});
        lastTick = now;
        lastCpu = cpu;
    });
    if (watchMs > 0) probe.start(1);
    MainWindowProgram program(engine, l10n, options);
    // The first frame whose scene holds the loaded playlist's first browsable item of the chosen
    // view: looked for at each sync, where the scene graph copies the items (drawn on screen, the
    // render thread does, while the UI thread waits), and timed at that frame's swap, where it
    // happens rather than when the UI thread next gets to a signal of it.
    std::atomic<bool> shownInScene = false;
    std::atomic<bool> reported = false;
    // On the UI thread, with the time of that frame's swap.
    const std::function<void(double)> reportFirstFrame = [&](double swappedAt) {
        std::printf("%.3f %lld\n", swappedAt, static_cast<long long>(processStatusBytes("VmHWM")));
        // The program's marks on the second line, "name=boot-ms:cpu-ms" each.
        for (const StartupMark& mark : startupMarks())
            std::printf("%s=%.3f:%.3f ", mark.name, mark.bootMs, mark.cpuMs);
        std::printf("\n");
        std::fflush(stdout);
        if (watchMs <= 0) {
            QCoreApplication::exit(0);
            return;
        }
        // When a later organization is published: the home follows it.
        ChannelOrganizer& organizer = program.services()->controller->organizer();
        QObject::connect(&organizer, &ChannelOrganizer::changed, &app, [&organizer, &organizedAt] {
            if (!organizedAt && organizer.organized() && !organizer.busy()) organizedAt = bootClockMs();
        });
        QTimer::singleShot(watchMs, &app, [&] {
            // The stretches, "boot-ms:length-ms:cpu-from:cpu-to" each, then when the organization
            // came and the UI thread's processor ms at the home's frame, then the scene graph's
            // sync waits and the frames drawn on this thread, "from:to" each.
            for (const Stretch& stretch : stretches)
                std::printf("%.3f:%.3f:%.3f:%.3f ", stretch.at, stretch.length, stretch.cpuFrom, stretch.cpuTo);
            std::printf("\n%.3f %.3f\n", organizedAt, uiCpuAtShown.load());
            const std::lock_guard lock(graphMutex);
            for (const auto* spans : {&syncWaits, &uiDraws}) {
                for (const auto& [from, to] : *spans) std::printf("%.3f:%.3f ", from, to);
                std::printf("\n");
            }
            std::fflush(stdout);
            QCoreApplication::exit(0);
        });
    };
    // Waits for the window, then watches its frames.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        AppServices* services = program.services();
        if (!services || !program.rootView() || !program.rootView()->window()) return;
        poll.stop();
        QQuickWindow* window = program.rootView()->window();
        // The window's first frame: from then on a stretch of the UI thread shows.
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [] { startupMark("window-shown"); },
                         Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [&, services, window] {
            if (shownInScene || services->controller->phase() != PlaylistPhase::loaded) return;
            const QRectF area(0, 0, window->width(), window->height());
            if (startupShownItem(window->contentItem(), wanted, area)) shownInScene = true;
        }, Qt::DirectConnection);
        QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] {
            if (!shownInScene || reported.exchange(true)) return;
            startupMark("first-frame");
            const double swappedAt = bootClockMs();
            uiCpuAtShown = threadCpuMs(uiCpuClock);
            QMetaObject::invokeMethod(&app, [&, swappedAt] { reportFirstFrame(swappedAt); }, Qt::QueuedConnection);
        }, Qt::DirectConnection);
        if (watchMs > 0) {
            auto syncFrom = std::make_shared<std::atomic<double>>(0.0);
            auto drawFrom = std::make_shared<std::atomic<double>>(0.0);
            QObject::connect(window, &QQuickWindow::afterAnimating, window,
                             [syncFrom] { syncFrom->store(bootClockMs()); }, Qt::DirectConnection);
            QObject::connect(window, &QQuickWindow::afterSynchronizing, window, [&, syncFrom] {
                const double from = syncFrom->exchange(0.0);
                if (from <= 0) return;
                const std::lock_guard lock(graphMutex);
                syncWaits.emplace_back(from, bootClockMs());
            }, Qt::DirectConnection);
            QObject::connect(window, &QQuickWindow::beforeRendering, window, [&app, drawFrom] {
                if (QThread::currentThread() == app.thread()) drawFrom->store(bootClockMs());
            }, Qt::DirectConnection);
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [&, drawFrom] {
                const double from = drawFrom->exchange(0.0);
                if (from <= 0) return;
                const std::lock_guard lock(graphMutex);
                uiDraws.emplace_back(from, bootClockMs());
            }, Qt::DirectConnection);
        }
    });
    // Gives up when the home screen never comes (a broken start-up): no figure, status 3.
    QTimer::singleShot(std::chrono::seconds(50), &app, [] { QCoreApplication::exit(3); });
    poll.start(1);
    program.start();
    return app.exec();
}

// The organizer's profile file of the prepared list.
QString& startupProfileFile()
{
    static QString path;
    return path;
}

QString prepareData(const QString& root)
{
    for (const char* name : {"data", "cache", "config"}) tryMakePrivateFolder(QDir(root).filePath(QString::fromLatin1(name)));
    qputenv("XDG_DATA_HOME", QDir(root).filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_CACHE_HOME", QDir(root).filePath(QStringLiteral("cache")).toUtf8());
    qputenv("XDG_CONFIG_HOME", QDir(root).filePath(QStringLiteral("config")).toUtf8());
    const QByteArray links = startupLinkServer().origin().toUtf8();
    const auto source = std::make_shared<M3uUrlSource>(QStringLiteral("0123456789ABCDEF"), QStringLiteral("Casa"),
                                                       QString::fromUtf8(links + "/lista.m3u"));
    AppData data = QCoro::waitFor(AppData::open());
    std::shared_ptr<KeyValueStore> store = QCoro::waitFor(openAppStore(data.store, data.directory));
    QCoro::waitFor(store->setString(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({source}))));
    QCoro::waitFor(store->setString(QStringLiteral("selected_source"), source->id()));
    M3uChunkedParser parser(std::nullopt, {});
    QByteArray text = generateM3uPlaylist(kEntries);
    for (const char* host : {"http://picons.provider-cdn.example", "https://image.tmdb.example",
                             "http://line.provider-panel.example:8080", "http://epg.provider-panel.example"})
        text.replace(host, links);
    parser.add(text);
    const PlaylistPtr playlist = parser.finish();
    const QString folder = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath(QStringLiteral("playlists"));
    tryMakePrivateFolder(folder);
    // Written as a download writes it, entry by entry while the list is parsed: the format a
    // user's stored list has.
    const std::unique_ptr<PlaylistSnapshotStream> snapshot = PlaylistSnapshotStream::open(
        QDir(folder).filePath(QStringLiteral("playlist_") + playlistCacheKey(*source) + QStringLiteral(".vlist")));
    if (!snapshot) qFatal("cannot write the snapshot");
    for (const ChannelPtr& channel : playlist->channels())
        snapshot->add(*channel);
    if (!snapshot->commit(playlist->attributes(), playlist->categoryOrder(), playlist->epgUrls(), playlist->omitted()))
        qFatal("cannot write the snapshot");
    // The organizer's profiles of the list, as an earlier run leaves them: the organizer is on
    // by default, so a start shows the organized list.
    const FileOrganizerProfileCache profiles(folder);
    OrganizeJobInput organizing;
    organizing.playlist = playlist;
    organizing.label = [](const QString& key) { return key; };
    organizing.profileStore.write = [&profiles, &source](const QList<ChannelPtr>& live, const ChannelProfileList& made) {
        profiles.write(playlistCacheKey(*source), live, made);
    };
    runOrganizeJob(organizing);
    startupProfileFile() = profiles.pathFor(playlistCacheKey(*source));
    return root;
}

// Where one start's time went, in milliseconds: from the start of the process to its main, the
// services (data folder, stores, controllers), the QML load of the window, from the start to the
// window's first frame (the window on screen), the snapshot read (on
// a worker, beside the two before), the organization of the read list, how long after the QML
// load the list was shown, the first home build with the list, from there to the frame that
// shows the item, and the whole start.
// Each in wall time and in the CPU time the whole process used meanwhile (every thread; before
// main: the loader).
struct StartupSpan {
    const char* name;
    double wall = 0;
    double cpu = 0;
};

std::vector<StartupSpan> startupSplitOf(const QByteArray& line, double startedMs)
{
    struct Moment {
        double boot = 0;
        double cpu = 0;
    };
    std::map<std::string, Moment> at;
    for (const QByteArray& pair : line.trimmed().split(' ')) {
        const qsizetype equals = pair.indexOf('=');
        const qsizetype colon = pair.indexOf(':', equals);
        if (equals > 0 && colon > equals)
            at[pair.left(equals).toStdString()] = {pair.mid(equals + 1, colon - equals - 1).toDouble(),
                                                    pair.mid(colon + 1).toDouble()};
    }
    const auto span = [&at](const char* name, const char* from, const char* to) {
        if (!at.count(from) || !at.count(to)) return StartupSpan{name};
        return StartupSpan{name, at[to].boot - at[from].boot, at[to].cpu - at[from].cpu};
    };
    StartupSpan process{"process"};
    if (at.count("main")) process = {"process", at["main"].boot - startedMs, at["main"].cpu};
    StartupSpan window{"window"};
    if (at.count("window-shown")) window = {"window", at["window-shown"].boot - startedMs, at["window-shown"].cpu};
    StartupSpan listWait = span("list_wait", "qml-loaded", "playlist-shown");
    // The list came before the window: nothing was waited for.
    if (listWait.wall < 0) listWait = {"list_wait"};
    return {process,
            span("services", "main", "services"),
            span("qml", "services", "qml-loaded"),
            window,
            span("snapshot", "snapshot-start", "snapshot-read"),
            span("organize", "snapshot-read", "playlist-organized"),
            listWait,
            span("home_build", "home-build-start", "home-built"),
            span("frame", "home-built", "first-frame"),
            StartupSpan{"start", at.count("first-frame") ? at["first-frame"].boot - startedMs : 0.0,
                        at.count("first-frame") ? at["first-frame"].cpu : 0.0}};
}

// The home view the next child opens with ("enhanced": the gallery, "classic": the channel list),
// and whether the organizer is on.
void chooseHomeView(const QString& style, bool organized)
{
    AppData data = QCoro::waitFor(AppData::open());
    QCoro::waitFor(data.store->setString(QStringLiteral("home_view"), style));
    QCoro::waitFor(data.store->setString(QString::fromLatin1(ChannelOrganizer::enabledKey),
                                         organized ? QStringLiteral("on") : QStringLiteral("off")));
}

const QString& preparedStartupData()
{
    static QTemporaryDir root;
    static const QString prepared = prepareData(root.path());
    return prepared;
}

// The display of a private X server (Xvfb with Mesa's software OpenGL) for the starts drawn on
// screen, started once; empty when it cannot start. The bench's own environment stays as it was:
// only those children are pointed at it.
const QString& startupScreen()
{
    static PrivateXServer server;
    static const QString display = [] {
        const char* kept[] = {"DISPLAY", "QT_QPA_PLATFORM", "QT_QUICK_BACKEND", "WAYLAND_DISPLAY",
                              "QT_DISABLE_SHADER_DISK_CACHE", "MESA_SHADER_CACHE_DISABLE"};
        std::vector<std::pair<const char*, std::optional<QByteArray>>> before;
        for (const char* name : kept)
            before.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
        const bool started = server.start();
        const QString shown = started ? qEnvironmentVariable("DISPLAY") : QString();
        if (!started) std::fprintf(stderr, "%s\n", qPrintable(server.error()));
        for (const auto& [name, value] : before) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
        return shown;
    }();
    return display;
}

// One child's start: its output lines (the first frame's time and peak memory, the marks, then
// when watched the stretches and the organization's time); empty when it showed no home. `onScreen`:
// drawn on the private X server with OpenGL, Qt's and Mesa's shader caches kept in the bench's own
// cache folder (XDG_CACHE_HOME), as every start after the first finds them.
QList<QByteArray> runStartupChild(bool classic, int watchMs, double& startedMs, bool onScreen = false)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (onScreen) {
        environment.insert(QStringLiteral("DISPLAY"), startupScreen());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        for (const char* name : {"QT_QUICK_BACKEND", "WAYLAND_DISPLAY", "QT_DISABLE_SHADER_DISK_CACHE",
                                 "MESA_SHADER_CACHE_DISABLE"})
            environment.remove(QString::fromLatin1(name));
    }
    environment.insert(QStringLiteral("VEXILO_STARTUP_CHILD"), QStringLiteral("1"));
    environment.insert(QStringLiteral("VEXILO_STARTUP_MARKS"), QStringLiteral("1"));
    environment.insert(QStringLiteral("VEXILO_STARTUP_LINKS"), startupLinkServer().origin());
    environment.insert(QStringLiteral("VEXILO_STARTUP_ITEM"),
                       classic ? QStringLiteral("channel-row") : QStringLiteral("gallery-card"));
    if (watchMs > 0) environment.insert(QStringLiteral("VEXILO_STARTUP_WATCH_MS"), QString::number(watchMs));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    startedMs = bootClockMs();
    child.start(QCoreApplication::applicationFilePath(), {});
    if (!child.waitForFinished(60000)) child.kill();
    child.waitForFinished(5000);
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    if (child.exitCode() != 0 || lines.value(0).trimmed().split(' ').size() != 2) return {};
    return lines;
}

// One timed start: its time as the iteration's and added to `times`, its split printed and added
// to `splitTotals`. False when the child showed no home.
bool timeStartupChild(benchmark::State& state, bool classic, bool organized, bool onScreen, double& peakMiB,
                      std::vector<double>& times, std::map<std::string, double>& splitTotals)
{
    double startedMs = 0;
    const QList<QByteArray> lines = runStartupChild(classic, 0, startedMs, onScreen);
    if (lines.isEmpty()) {
        state.SkipWithError("the child process did not show the home's first browsable item");
        return false;
    }
    const QList<QByteArray> values = lines.value(0).trimmed().split(' ');
    const double ms = values.value(0).toDouble() - startedMs;
    state.SetIterationTime(ms / 1000.0);
    times.push_back(ms);
    peakMiB = std::max(peakMiB, values.value(1).toDouble() / 1048576.0);
    const std::vector<StartupSpan> split = startupSplitOf(lines.value(1), startedMs);
    QByteArray wall;
    QByteArray cpu;
    for (const StartupSpan& part : split) {
        wall += QByteArray(part.name) + ' ' + QByteArray::number(part.wall, 'f', 0) + ", ";
        cpu += QByteArray(part.name) + ' ' + QByteArray::number(part.cpu, 'f', 0) + ", ";
        splitTotals[std::string(part.name) + "_ms"] += part.wall;
        splitTotals[std::string(part.name) + "_cpu_ms"] += part.cpu;
    }
    std::fprintf(stderr, "start-up %s%s%s (ms)\n  wall: %s\n  CPU:  %s\n", classic ? "classic" : "gallery",
                 organized ? ", organized" : "", onScreen ? ", on screen" : "", wall.chopped(2).constData(),
                 cpu.chopped(2).constData());
    return true;
}

// The row's timed starts, with their median (the row's time is their mean), the mean of their
// split, their peak memory and the list's size as counters.
void timeStartups(benchmark::State& state, bool classic, bool organized, bool onScreen)
{
    double peakMiB = 0;
    std::vector<double> times;
    std::map<std::string, double> splitTotals;
    for (auto _ : state) {
        if (!timeStartupChild(state, classic, organized, onScreen, peakMiB, times, splitTotals)) break;
    }
    if (times.empty()) return;
    const auto reports = double(times.size());
    for (const auto& [name, total] : splitTotals) state.counters[name] = total / reports;
    std::sort(times.begin(), times.end());
    const size_t middle = times.size() / 2;
    state.counters["median_ms"] = times.size() % 2 ? times[middle] : (times[middle - 1] + times[middle]) / 2;
    state.counters["peak_MiB"] = peakMiB;
    state.counters["entries"] = kEntries;
}

// range(0): 0 the gallery, waiting for a card; 1 the classic home, waiting for a channel row.
// range(1): 1 with the organizer on (a new installation's default), 0 with it off.
void StartupToBrowsableHome(benchmark::State& state)
{
    preparedStartupData();
    const bool classic = state.range(0) == 1;
    const bool organized = state.range(1) == 1;
    chooseHomeView(classic ? QStringLiteral("classic") : QStringLiteral("enhanced"), organized);
    timeStartups(state, classic, organized, false);
    state.SetLabel(std::string(classic ? "classic" : "gallery") + (organized ? ", organized" : ""));
}
BENCHMARK(StartupToBrowsableHome)
    ->ArgsProduct({{0, 1}, {1, 0}})
    ->ArgNames({"classic", "organized"})
    ->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The same start drawn on screen: a 1920x1200 Xvfb with Mesa's software OpenGL, warm (one
// unmeasured start first fills Qt's and Mesa's shader caches in the bench's cache folder), the
// organizer on with its profiles on disk. range(0) as above.
void BrowsableOnScreen(benchmark::State& state)
{
    preparedStartupData();
    if (startupScreen().isEmpty()) {
        state.SkipWithError("no X server (is the xvfb package installed?)");
        return;
    }
    const bool classic = state.range(0) == 1;
    chooseHomeView(classic ? QStringLiteral("classic") : QStringLiteral("enhanced"), true);
    double startedMs = 0;
    if (runStartupChild(classic, 0, startedMs, true).isEmpty()) {
        state.SkipWithError("the child process did not show the home's first browsable item");
        return;
    }
    timeStartups(state, classic, true, true);
    state.SetLabel(std::string(classic ? "classic" : "gallery") + ", organized, on screen, warm");
}
BENCHMARK(BrowsableOnScreen)->ArgName("classic")->Arg(0)->Arg(1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// How long the UI thread spent in `spans` ("from:to" pairs) between `from` and `to`.
double startupTimeWithin(const QByteArray& spans, double from, double to)
{
    double sum = 0;
    for (const QByteArray& pair : spans.trimmed().split(' ')) {
        const qsizetype colon = pair.indexOf(':');
        if (colon <= 0) continue;
        sum += std::max(0.0, std::min(pair.mid(colon + 1).toDouble(), to) - std::max(pair.left(colon).toDouble(), from));
    }
    return sum;
}

// The UI thread from the start to 5 s after the home first shows, seen by a 1-ms probe: its
// longest stretch before the home showed (and of those, the longest after the window's first
// frame: one a user sees as a freeze) and after it (of a stretch that spans that moment, only
// the part past it), and how many stretches after it passed a frame (16 ms). Each stretch after
// the home is split into the UI thread's own work (QML, models, layout, scripts) and the time it
// waited on the scene graph: the sync (with the threaded render loop, the render thread holds the
// UI thread during its sync, and until it has drawn the frame it was drawing) and the frames it
// drew itself (offscreen, where the scene graph draws in software on the UI thread). Its
// processor time is the UI thread's work alone (offscreen, with its drawing): no wait of any kind
// (also not the render thread's frame that a window's exposure waits for) and no time the busy
// machine kept it off a core.
// range(1): 0 the organizer off; 1 on with its profiles on disk (the home shows organized); 2 on
// without them (classified after the home shows, which then follows the organization;
// organized_after_home_ms says when it came). range(2): 0 offscreen; 1 drawn on a private Xvfb
// with OpenGL and the threaded render loop, as on a desktop (warm shader caches).
void HomeAfterStart(benchmark::State& state)
{
    preparedStartupData();
    constexpr int watchMs = 5000;
    const bool classic = state.range(0) == 1;
    const int organizer = int(state.range(1));
    const bool onScreen = state.range(2) == 1;
    if (onScreen && startupScreen().isEmpty()) {
        state.SkipWithError("no X server (is the xvfb package installed?)");
        return;
    }
    chooseHomeView(classic ? QStringLiteral("classic") : QStringLiteral("enhanced"), organizer > 0);
    const QByteArray profiles = readWholeFile(startupProfileFile()).value_or(QByteArray());
    if (onScreen) {
        // One unmeasured start fills the shader caches, as every start after the first finds them.
        static bool warmed = false;
        double startedMs = 0;
        if (!std::exchange(warmed, true)) runStartupChild(classic, 0, startedMs, true);
    }
    double longestBefore = 0;
    double longestOnScreen = 0; // of those before the home, the ones after the window's first frame
    double longestAfter = 0;
    double longestOwnAfter = 0; // of the stretches after the home, the UI thread's own work
    double longestCpuAfter = 0; // and its processor time
    double overFrame = 0;
    double cpuOverFrame = 0;
    double organizedAfter = 0;
    int reports = 0;
    for (auto _ : state) {
        if (organizer == 2) QFile::remove(startupProfileFile());
        double startedMs = 0;
        const QList<QByteArray> lines = runStartupChild(classic, watchMs, startedMs, onScreen);
        if (lines.size() < 4) {
            state.SkipWithError("the child process did not show the home's first browsable item");
            break;
        }
        const double shownMs = lines.value(0).trimmed().split(' ').value(0).toDouble();
        double windowMs = shownMs;
        for (const QByteArray& pair : lines.value(1).trimmed().split(' '))
            if (pair.startsWith("window-shown=")) windowMs = pair.mid(13).split(':').value(0).toDouble();
        const QByteArray syncWaits = lines.value(4);
        const QByteArray uiDraws = lines.value(5);
        double onScreenBefore = 0;
        double before = 0;
        double after = 0;
        double ownAfter = 0;
        double cpuAfter = 0;
        int over = 0;
        int cpuOver = 0;
        const QList<QByteArray> organizedLine = lines.value(3).trimmed().split(' ');
        const double cpuAtShown = organizedLine.value(1).toDouble();
        QByteArray listed;
        for (const QByteArray& stretch : lines.value(2).trimmed().split(' ')) {
            const QList<QByteArray> fields = stretch.split(':');
            if (fields.size() != 4) continue;
            const double at = fields[0].toDouble();
            const double length = fields[1].toDouble();
            if (at + length <= shownMs) {
                before = std::max(before, length);
                if (at >= windowMs) onScreenBefore = std::max(onScreenBefore, length);
                continue;
            }
            // The stretch that ends with the frame showing the home (its polish and drawing run on
            // this thread offscreen) is the start's, but for what runs past that moment.
            const double from = std::max(at, shownMs);
            const double past = at + length - from;
            if (at < shownMs) {
                before = std::max(before, shownMs - at);
                if (at >= windowMs) onScreenBefore = std::max(onScreenBefore, shownMs - at);
            }
            if (past <= 16.0) continue;
            const double sync = startupTimeWithin(syncWaits, from, at + length);
            const double draw = startupTimeWithin(uiDraws, from, at + length);
            const double cpu = fields[3].toDouble() - std::max(fields[2].toDouble(), at < shownMs ? cpuAtShown : 0.0);
            after = std::max(after, past);
            ownAfter = std::max(ownAfter, past - sync - draw);
            cpuAfter = std::max(cpuAfter, cpu);
            ++over;
            if (cpu > 16.0) ++cpuOver;
            listed += QByteArray::number(from - shownMs, 'f', 0) + ":" + QByteArray::number(past, 'f', 0) + " (sync " +
                      QByteArray::number(sync, 'f', 0) + ", draw " + QByteArray::number(draw, 'f', 0) + ", cpu " +
                      QByteArray::number(cpu, 'f', 0) + ") ";
        }
        const double organizedAt = organizedLine.value(0).toDouble();
        std::fprintf(stderr, "home after start %s, organizer %d%s: longest stretch before the home %.0f ms (%.0f ms of "
                     "them with the window on screen), after %.0f ms, its own work %.0f ms, its processor time %.0f "
                     "ms; after the home (ms from it:length (waiting on the sync, drawing, the UI thread's processor "
                     "time)) %s; organized %.0f ms after the home\n",
                     classic ? "classic" : "gallery", organizer, onScreen ? ", on screen" : "", before, onScreenBefore,
                     after, ownAfter, cpuAfter, listed.constData(), organizedAt > 0 ? organizedAt - shownMs : 0.0);
        longestBefore = std::max(longestBefore, before);
        longestOnScreen = std::max(longestOnScreen, onScreenBefore);
        longestAfter = std::max(longestAfter, after);
        longestOwnAfter = std::max(longestOwnAfter, ownAfter);
        longestCpuAfter = std::max(longestCpuAfter, cpuAfter);
        overFrame += over;
        cpuOverFrame += cpuOver;
        organizedAfter += organizedAt > 0 ? organizedAt - shownMs : 0.0;
        ++reports;
        state.SetIterationTime((shownMs - startedMs) / 1000.0);
    }
    if (organizer == 2 && !profiles.isEmpty()) writeWholeFile(startupProfileFile(), profiles);
    if (reports == 0) return;
    state.counters["longest_before_home_ms"] = longestBefore;
    state.counters["longest_on_screen_before_home_ms"] = longestOnScreen;
    state.counters["longest_after_home_ms"] = longestAfter;
    state.counters["longest_own_after_home_ms"] = longestOwnAfter;
    state.counters["over_frame_after_home"] = overFrame / reports;
    state.counters["longest_cpu_after_home_ms"] = longestCpuAfter;
    state.counters["cpu_over_frame_after_home"] = cpuOverFrame / reports;
    state.counters["organized_after_home_ms"] = organizedAfter / reports;
    state.SetLabel(std::string(classic ? "classic" : "gallery") +
                   (organizer == 0 ? "" : organizer == 1 ? ", organized" : ", organized later") +
                   (onScreen ? ", on screen" : ""));
}
BENCHMARK(HomeAfterStart)
    ->ArgsProduct({{0, 1}, {0, 1, 2}, {0, 1}})
    ->ArgNames({"classic", "organizer", "on_screen"})
    ->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsSet("VEXILO_STARTUP_CHILD")) return runChild(argc, argv);
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    // The same application name as the program: the data and cache folders are the ones the
    // child opens.
    configureApplication(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
