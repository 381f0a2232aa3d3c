// What the application controller computes before a guide download, over a generated
// 300,000-entry panel playlist (15 % live, one live channel in a hundred announcing an event in
// its name): the guide from channel names and the download filter, as one worker runs them,
// in normal and lite mode. Counters: events found, filter sizes and the peak resident memory
// of one run above what the process held before it.
//
// BM_ControllerGuideStart runs the controller itself on that playlist, opened from a stand-in
// snapshot, until its guide phase settles, and reports ui_max_gap_ms: the longest time the UI
// thread's event loop went without turning meanwhile (a timer asks every millisecond), beside
// ui_idle_gap_ms, the same measure over an idle 300 ms.
#include "app/app/app_controller.h"
#include "app/guide/guide_inputs.h"
#include "app/loading/xtream_categories_cache.h"
#include "app/stores/memory_store.h"
#include "bench/support/playlist_generator.h"
#include "bench/support/process_memory.h"
#include "core/epg/epg_loader.h"
#include "core/sources/m3u_url_source.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <chrono>

namespace {

constexpr int kEntries = 300'000;

const PlaylistPtr& generatedPlaylist()
{
    static const PlaylistPtr playlist = [] {
        const QStringList events{"20:30: Boxeo Canelo vs GGG", "[15/08 19:00 CST] NFL Chiefs vs Bills",
                                 "(21:00) – Fórmula 1 GP Mónaco", "09:45 | WTA Madrid Final",
                                 "18:00 Liga MX"};
        QList<ChannelPtr> channels = generateChannels(PlaylistGeneratorOptions{.entries = kEntries});
        int live = 0;
        for (ChannelPtr& channel : channels) {
            if (contentKindOfUrl(channel->url()) != ContentKind::live) continue;
            if (live % 100 == 0)
                channel = channel->withNameAndGroup(events[(live / 100) % events.size()] +
                                                        QStringLiteral(" ") + channel->name(),
                                                    channel->group());
            ++live;
        }
        auto built = std::make_shared<const Playlist>(std::move(channels));
        built->catalog();
        return built;
    }();
    return playlist;
}

QDateTime benchNow()
{
    return QDateTime::fromString(QStringLiteral("2025-06-10T19:00:00Z"), Qt::ISODate);
}

void guideInputs(benchmark::State& state, bool lite)
{
    const PlaylistPtr& playlist = generatedPlaylist();
    const GuideWindow window = guideWindowAt(benchNow(), lite);
    const qint64 before = resetPeakMemory();
    qint64 peak = 0;
    qsizetype events = 0;
    qsizetype names = 0;
    for (auto _ : state) {
        const EpgGuidePtr guide = guideFromChannelNames(*playlist, window);
        const PackedEpgFilter filter = guideDownloadFilter(*playlist, window, lite);
        events = guide->programmeCount();
        names = filter.names ? filter.names->count('\n') + 1 : 0;
        peak = std::max(peak, processStatusBytes("VmHWM"));
        benchmark::DoNotOptimize(filter);
    }
    state.counters["entries"] = double(playlist->channels().size());
    state.counters["live"] = double(playlist->catalog().live.size());
    state.counters["events"] = double(events);
    state.counters["filter_names"] = double(names);
    state.counters["peak_MB"] = double(peak - before) / 1e6;
}

void BM_GuideInputs(benchmark::State& state)
{
    guideInputs(state, false);
}
BENCHMARK(BM_GuideInputs)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GuideInputsLite(benchmark::State& state)
{
    guideInputs(state, true);
}
BENCHMARK(BM_GuideInputsLite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The generated playlist as its snapshot.
class GeneratedSnapshot final : public PlaylistSnapshotCache {
public:
    std::optional<QString> pathFor(const QString&) const override { return QStringLiteral("/nonexistent"); }
    QCoro::Task<std::optional<PlaylistSnapshot>> read(QString) const override
    {
        co_return PlaylistSnapshot{generatedPlaylist(), benchNow()};
    }
    QCoro::Task<void> remove(QString) const override { co_return; }
};

// Panel categories already known, so no panel is asked.
class KnownCategories final : public XtreamCategoriesCache {
public:
    QCoro::Task<std::optional<XtreamCategories>> read(QString, std::chrono::seconds, QDateTime) const override
    {
        co_return XtreamCategories();
    }
    QCoro::Task<void> write(QString, XtreamCategories, QDateTime) const override { co_return; }
};

void BM_ControllerGuideStart(benchmark::State& state)
{
    generatedPlaylist();
    double maxGapMs = 0;
    double idleGapMs = 0;
    for (auto _ : state) {
        auto store = std::make_shared<MemoryStore>();
        const auto source = std::make_shared<M3uUrlSource>(QStringLiteral("A"), QStringLiteral("A"),
                                                           QStringLiteral("http://127.0.0.1:9/list.m3u"),
                                                           QStringLiteral("http://127.0.0.1:9/guide.xml"));
        QCoro::Task<void> saving =
            store->setString(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({source})));
        AppControllerServices services;
        services.store = store;
        services.snapshots = std::make_shared<GeneratedSnapshot>();
        services.categoriesCache = std::make_shared<KnownCategories>();
        services.epgLoader = std::make_shared<NoEpgLoader>();
        services.clock = [] { return benchNow().toLocalTime(); };
        AppController controller(std::move(services));

        QElapsedTimer sinceTurn;
        double gap = 0;
        QTimer pulse;
        pulse.setInterval(1);
        QObject::connect(&pulse, &QTimer::timeout, [&] {
            gap = std::max(gap, double(sinceTurn.nsecsElapsed()) / 1e6);
            sinceTurn.restart();
        });
        QCoro::Task<void> starting = controller.init();
        sinceTurn.start();
        pulse.start();
        QEventLoop loop;
        while (controller.epgPhase() == EpgPhase::idle || controller.epgPhase() == EpgPhase::loading ||
               controller.phase() != PlaylistPhase::loaded)
            loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        pulse.stop();
        maxGapMs = std::max(maxGapMs, gap);

        // The same wait with nothing to do: what the machine's scheduling alone gives.
        state.PauseTiming();
        gap = 0;
        QElapsedTimer idle;
        idle.start();
        sinceTurn.restart();
        pulse.start();
        while (idle.elapsed() < 300)
            loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        pulse.stop();
        idleGapMs = std::max(idleGapMs, gap);
        state.ResumeTiming();
    }
    state.counters["ui_max_gap_ms"] = maxGapMs;
    state.counters["ui_idle_gap_ms"] = idleGapMs;
}
BENCHMARK(BM_ControllerGuideStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
