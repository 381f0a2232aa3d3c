// The guide grid over a generated guide of 3,000 channels and 7 days, as the channel panel
// shows it: a 51.5-hour range, 8 visible hours, a 1280×800 window. Measures the first frame, then
// a horizontal scroll over the whole range and a vertical fling through every row, one step per
// frame: the GUI thread's work per frame (the step, bindings, polish and scene sync), the
// intervals between frames, and the memory the grid adds. Run it on a real X server:
//   xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_epg_grid
// With QSG_RENDERER_DEBUG=render set, the scene graph prints each frame's batches and whether
// the frame rebuilt them all: the draw calls a frame costs and the vertex buffers the renderer
// keeps (it recycles batches with the buffer of the largest content they ever held).
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>
#include <QTimer>
#include <QSGRendererInterface>
#include <QtQml/qqmlextensionplugin.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <pthread.h>
#include <time.h>

#include "app/l10n/app_l10n_context.h"
#include "app/main/app_bootstrap.h"
#include "app/widgets/epg/epg_grid_controller.h"
#include "app/widgets/epg/epg_grid_rows.h"
#include "bench/support/guide_generator.h"
#include "bench/support/process_memory.h"

Q_IMPORT_QML_PLUGIN(VexiloPlugin)

// Qt's table of debugging hooks: slot 3 is called for every QObject made.
extern "C++" Q_DECL_IMPORT quintptr qtHookData[];

namespace {

// QObjects made so far (items, bindings' helpers, models' delegates...): the churn of a scroll.
std::atomic<qint64> epgBenchObjectsMade = 0;

void epgBenchCountObjects()
{
    constexpr int addQObjectHook = 3;
    qtHookData[addQObjectHook] = reinterpret_cast<quintptr>(+[](QObject*) { ++epgBenchObjectsMade; });
}

// The generated guide's channels as playlist rows, matched by guide id.
class EpgBenchRows : public EpgGridRows {
public:
    QList<ChannelPtr> channels;

    ChannelPtr channelAt(int row) const override
    {
        return row >= 0 && row < channels.size() ? channels[row] : nullptr;
    }
    bool isDetachedRow(int) const override { return false; }
    bool hasReminder(const Channel&, const Programme&) const override { return false; }
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(channels.size());
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        const ChannelPtr channel = channelAt(index.row());
        if (!channel) return {};
        switch (role) {
        case Qt::UserRole + 1:
            return channel->name();
        case Qt::UserRole + 2:
            return channel->logo().value_or(QString());
        case Qt::UserRole + 3:
            return channel->url();
        }
        return false;
    }
    QHash<int, QByteArray> roleNames() const override
    {
        return {{Qt::UserRole + 1, "name"},
                {Qt::UserRole + 2, "logo"},
                {Qt::UserRole + 3, "url"},
                {Qt::UserRole + 4, "detached"},
                {Qt::UserRole + 5, "selected"}};
    }
};

struct EpgBenchFrames {
    QList<double> work;      // ms from the frame's start to the end of the scene's sync (wall)
    QList<double> step;      // ms of the step itself: the scroll, bindings and model updates
    QList<double> sync;      // ms of the scene's sync, the GUI thread blocked (wall)
    QList<double> guiCpu;    // ms of GUI-thread CPU time from the frame's start to the sync's end
    QList<double> intervals; // ms between frames
    QList<double> made;      // QObjects made from the frame's start to the end of the scene's sync
};

double epgBenchPercentile(QList<double> values, double share)
{
    if (values.isEmpty()) return 0;
    std::sort(values.begin(), values.end());
    return values[std::min<qsizetype>(values.size() - 1, qsizetype(share * (values.size() - 1) + 0.5))];
}

void epgBenchLine(const char* name, const char* what, const QList<double>& values)
{
    std::printf("%-18s %-9s p50 %6.2f p99 %6.2f max %6.2f ms\n", name, what, epgBenchPercentile(values, 0.5),
                epgBenchPercentile(values, 0.99), epgBenchPercentile(values, 1.0));
}

void epgBenchReport(const char* name, const EpgBenchFrames& frames)
{
    std::printf("%-18s frames %lld\n", name, static_cast<long long>(frames.work.size()));
    epgBenchLine(name, "work", frames.work);
    epgBenchLine(name, "step", frames.step);
    epgBenchLine(name, "sync", frames.sync);
    epgBenchLine(name, "gui cpu", frames.guiCpu);
    epgBenchLine(name, "interval", frames.intervals);
    double made = 0;
    for (const double count : frames.made)
        made += count;
    std::printf("%-18s objects made %.0f, per frame p50 %.0f p99 %.0f max %.0f\n", name, made,
                epgBenchPercentile(frames.made, 0.5), epgBenchPercentile(frames.made, 0.99),
                epgBenchPercentile(frames.made, 1.0));
}

// The GUI thread's CPU time, readable from the render thread too.
class EpgBenchGuiClock {
public:
    EpgBenchGuiClock() { pthread_getcpuclockid(pthread_self(), &clock_); }
    double ms() const
    {
        timespec now{};
        clock_gettime(clock_, &now);
        return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
    }

private:
    clockid_t clock_{};
};

// Runs `step` once per frame, at the start of the frame, until it returns false; the work is
// the time from the step to the end of the scene's sync.
EpgBenchFrames epgBenchRun(QQuickWindow& window, const std::function<bool()>& step)
{
    EpgBenchFrames frames;
    const EpgBenchGuiClock guiClock;
    QElapsedTimer clock;
    clock.start();
    double started = -1;
    double startedCpu = 0;
    double syncStarted = 0;
    qint64 madeBefore = 0;
    double lastSwap = -1;
    bool running = true;
    // The handlers below write to this call's locals. The last frame's swap is announced
    // through the event queue, possibly after the loop ended: disconnecting does not drop a call
    // already queued, so the handlers hang on an object that dies with this call, which does.
    QObject listener;
    QObject::connect(&window, &QQuickWindow::afterAnimating, &listener, [&] {
        if (!running) return;
        started = clock.nsecsElapsed() / 1e6;
        startedCpu = guiClock.ms();
        madeBefore = epgBenchObjectsMade;
        running = step();
        frames.step.append(clock.nsecsElapsed() / 1e6 - started);
    });
    QObject::connect(
        &window, &QQuickWindow::beforeSynchronizing, &listener,
        [&] {
            if (started >= 0) syncStarted = clock.nsecsElapsed() / 1e6;
        },
        Qt::DirectConnection);
    QObject::connect(
        &window, &QQuickWindow::afterSynchronizing, &listener,
        [&] {
            if (started < 0) return;
            const double now = clock.nsecsElapsed() / 1e6;
            frames.work.append(now - started);
            frames.sync.append(now - syncStarted);
            frames.guiCpu.append(guiClock.ms() - startedCpu);
            frames.made.append(double(epgBenchObjectsMade - madeBefore));
            started = -1;
        },
        Qt::DirectConnection);
    QObject::connect(&window, &QQuickWindow::frameSwapped, &listener, [&] {
        const double now = clock.nsecsElapsed() / 1e6;
        if (lastSwap >= 0) frames.intervals.append(now - lastSwap);
        lastSwap = now;
        if (running) window.update();
    });
    window.update();
    while (running)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return frames;
}

// Resident memory once freed memory went back to the system.
qint64 trimmedResident()
{
    malloc_trim(0);
    return processStatusBytes("VmRSS");
}

// `--stop-after=<point>` ends the process at that point without tearing anything down, so that a
// heap profiler reports what is alive there as never freed: two profiles stopped at two points
// tell what grew in between.
void stopHereFor(const QCoreApplication& app, const char* point)
{
    if (!app.arguments().contains(QStringLiteral("--stop-after=") + QLatin1String(point))) return;
    std::fflush(stdout);
    std::_Exit(0);
}

QQuickItem* epgBenchFind(QQuickItem* item, const QString& name)
{
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = epgBenchFind(child, name)) return found;
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    epgBenchCountObjects();
    prepareGraphicsApi();
    QGuiApplication app(argc, argv);
    configureApplication(app);

    GuideGeneratorOptions options;
    options.channels = 3000;
    options.programmes = 3000LL * 7 * 22;
    const EpgGuidePtr guide = generateGuide(options);
    EpgBenchRows rows;
    for (const EpgChannel& channel : guide->channels()) {
        ChannelFields fields;
        fields.name = channel.displayNames.value(0, channel.id);
        fields.tvgId = channel.id;
        fields.url = QStringLiteral("http://127.0.0.1:9/live/") + channel.id;
        // A logo of its own on loopback (refused at once): the guide's icons name outside hosts.
        fields.logo = QStringLiteral("http://127.0.0.1:9/logo/") + channel.id + QStringLiteral(".png");
        rows.channels.append(Channel::create(fields));
    }
    const QDateTime now = options.firstDay.toDateTime().addDays(3).addSecs(13 * 3600 + 10 * 60);
    const QDateTime rangeStart = now.addSecs(-3 * 3600 - 10 * 60);
    EpgGridController controller;

    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    AppL10nContext l10n(engine);
    QQmlContext* context = engine.rootContext();
    context->setContextProperty("benchRows", &rows);
    context->setContextProperty("benchGuide", QVariant::fromValue(guide));
    context->setContextProperty("benchNow", now);
    context->setContextProperty("benchRangeStart", rangeStart);
    context->setContextProperty("benchRangeEnd", rangeStart.addSecs(185'400));
    context->setContextProperty("benchStart", rangeStart.addSecs(3600));
    context->setContextProperty("benchController", &controller);

    // The window first, showing a page of the kinds of items any screen of the program draws
    // (texts in the grid's sizes and weights, a framed rounded box, an icon, a scroll bar) but no
    // grid: the grid's first frame and memory are measured from there, so the figures leave out
    // what the engine and the graphics driver hold for any page (shaders, glyph caches, the
    // window's buffers) and count what the grid adds.
    QQmlComponent component(&engine);
    component.setData(R"(
        import QtQuick
        import QtQuick.Controls
        import Vexilo
        Window {
            width: 1280
            height: 800
            visible: true
            color: Theme.background
            property bool gridOn: false
            Flickable {
                anchors.fill: parent
                visible: !gridOn
                contentHeight: 2 * height
                ScrollBar.vertical: AppScrollbar {}
                Column {
                    x: 24
                    y: 24
                    spacing: 12
                    Text {
                        text: "Channels 0123456789:– Thu, Dec 17"
                        color: Theme.secondaryText
                        font.pixelSize: Theme.app.type.bodySmall
                        font.weight: 700
                    }
                    Rectangle {
                        width: 320
                        height: 62
                        radius: 6
                        color: Theme.withOpacity(Theme.text, 0.05)
                        border.width: 1
                        border.color: Theme.outline
                        Text {
                            x: 8
                            y: 8
                            text: "The evening news 12:00 – 13:00"
                            color: Theme.text
                            font.pixelSize: Theme.app.type.bodySmall + 1
                            font.weight: 500
                        }
                    }
                    Text {
                        text: "No info available"
                        color: Theme.secondaryText
                        font.pixelSize: Theme.app.type.bodySmall
                    }
                    AppIcon {
                        width: 24
                        height: 24
                        name: "tv"
                        color: Theme.secondaryText
                    }
                }
            }
            Loader {
                anchors.fill: parent
                active: gridOn
                sourceComponent: EpgGrid {
                    channels: benchRows
                    guide: benchGuide
                    now: benchNow
                    initialStart: benchStart
                    spanMs: 8 * 3600000
                    rangeStart: benchRangeStart
                    rangeEnd: benchRangeEnd
                    controller: benchController
                }
            }
        })",
                      QUrl(QStringLiteral("qrc:/bench/EpgGridBench.qml")));
    std::unique_ptr<QQuickWindow> window(qobject_cast<QQuickWindow*>(component.create()));
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(component.errorString()));
        return 1;
    }
    int swaps = 0;
    QObject::connect(window.get(), &QQuickWindow::frameSwapped, &app, [&] { ++swaps; });
    while (swaps < 3) {
        window->update();
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Which scene graph and render loop the frames below go through.
    bool renderThread = false;
    const auto probe = QObject::connect(
        window.get(), &QQuickWindow::afterSynchronizing, window.get(),
        [&] { renderThread = QThread::currentThread() != app.thread(); }, Qt::DirectConnection);
    const int probedAt = swaps;
    window->update();
    while (swaps == probedAt)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    QObject::disconnect(probe);
    const QSGRendererInterface* renderer = window->rendererInterface();
    std::printf("scene graph            %s, %s render loop\n",
                renderer && renderer->graphicsApi() == QSGRendererInterface::Software ? "software" : "OpenGL",
                renderThread ? "threaded" : "basic (GUI thread renders)");

    stopHereFor(app, "window");
    const qint64 before = resetPeakMemory();
    // On a loaded machine the wall time mostly waits for a core: the GUI thread's CPU time says
    // what the grid itself cost.
    const EpgBenchGuiClock firstFrameCpu;
    const double firstFrameCpuStart = firstFrameCpu.ms();
    QElapsedTimer firstFrame;
    firstFrame.start();
    // The grid's frame is the first whose scene sync began once the grid was on; a swap of the
    // page's last frame may still wait in the event queue and must not end the count. Both are
    // seen where they happen, on the render thread, and the swap's time is taken there.
    std::atomic<bool> gridOn = false;
    std::atomic<bool> gridSynced = false;
    std::atomic<double> swappedAt = -1;
    QObject firstFrameProbe;
    QObject::connect(
        window.get(), &QQuickWindow::afterSynchronizing, &firstFrameProbe,
        [&] {
            if (gridOn) gridSynced = true;
        },
        Qt::DirectConnection);
    QObject::connect(
        window.get(), &QQuickWindow::frameSwapped, &firstFrameProbe,
        [&] {
            if (gridSynced && swappedAt < 0) swappedAt = firstFrame.nsecsElapsed() / 1e6;
        },
        Qt::DirectConnection);
    const qint64 madeBeforeGrid = epgBenchObjectsMade;
    window->setProperty("gridOn", true);
    gridOn = true;
    const double created = firstFrame.nsecsElapsed() / 1e6;
    while (swappedAt < 0)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    std::printf("first frame            %.1f ms (grid made in %.1f ms; GUI-thread CPU %.1f ms)\n",
                swappedAt.load(), created, firstFrameCpu.ms() - firstFrameCpuStart);
    std::printf("objects made for the first frame %lld\n",
                static_cast<long long>(epgBenchObjectsMade - madeBeforeGrid));
    std::printf("memory after the first frame %.1f MB over the window without the grid\n",
                (processStatusBytes("VmRSS") - before) / 1048576.0);
    // For profiles of the opening alone (perf, heaptrack).
    if (app.arguments().contains(QStringLiteral("--first-frame-only"))) return 0;
    stopHereFor(app, "first-frame");

    auto* horizontal =
        qobject_cast<QQuickItem*>(epgBenchFind(window->contentItem(), QStringLiteral("epg-horizontal")));
    auto* list = qobject_cast<QQuickItem*>(epgBenchFind(window->contentItem(), QStringLiteral("epg-rows")));
    if (!horizontal || !list) return 1;

    const qreal widest = horizontal->property("contentWidth").toReal() - horizontal->width();
    horizontal->setProperty("contentX", 0);
    const EpgBenchFrames sideways = epgBenchRun(*window, [&] {
        const qreal x = horizontal->property("contentX").toReal() + 24;
        horizontal->setProperty("contentX", std::min(x, widest));
        return x < widest;
    });
    epgBenchReport("horizontal scroll", sideways);
    std::printf("memory after the horizontal scroll %.1f MB\n", (processStatusBytes("VmRSS") - before) / 1048576.0);
    stopHereFor(app, "horizontal");

    const qreal deepest = list->property("contentHeight").toReal() - list->height();
    const EpgBenchFrames down = epgBenchRun(*window, [&] {
        const qreal y = list->property("contentY").toReal() + 72; // a row a frame
        list->setProperty("contentY", std::min(y, deepest));
        return y < deepest;
    });
    epgBenchReport("vertical fling", down);
    // The peak below counts what the scene graph held at the busiest frame; what stays counts
    // what the grid keeps once the scrolls are over.
    std::printf("memory after the vertical fling %.1f MB\n", (processStatusBytes("VmRSS") - before) / 1048576.0);
    std::printf("grid memory            %.1f MB (peak resident over the window without the grid)\n",
                (processStatusBytes("VmHWM") - before) / 1048576.0);
    // The resident figures above also count memory the allocator keeps after it was freed.
    // What the grid really holds: the same, with freed memory given back first.
    std::printf("held after the scrolls %.1f MB (freed memory given back)\n",
                (trimmedResident() - before) / 1048576.0);
    stopHereFor(app, "scrolls");
    return 0;
}
