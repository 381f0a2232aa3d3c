// What watching a stream costs the UI thread: one stall-watch tick, one read of the signal
// values with full records, and a minute of playback with four engine updates a second.
#include <QCoreApplication>
#include <QEventLoop>
#include <benchmark/benchmark.h>

#include <clocale>

#include "app/player/player_controller.h"
#include "tests/support/scripted_engine.h"

using namespace std::chrono_literals;

namespace {

// Time moved by hand; the periodic timer (the stall watch) is kept so the benchmark can fire it.
class BenchClock : public PlayerClock {
public:
    TimePoint now() const override { return now_; }
    std::unique_ptr<PlayerTimer> once(std::chrono::milliseconds, std::function<void()>) override
    {
        return std::make_unique<PlayerTimer>();
    }
    std::unique_ptr<PlayerTimer> every(std::chrono::milliseconds, std::function<void()> tick) override
    {
        tick_ = std::move(tick);
        return std::make_unique<PlayerTimer>();
    }

    void advance(std::chrono::milliseconds by) { now_ += by; }
    void tick() { tick_(); }

private:
    TimePoint now_ = TimePoint(std::chrono::hours(1000));
    std::function<void()> tick_;
};

void settle()
{
    for (int i = 0; i < 10; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

struct Playing {
    std::shared_ptr<BenchClock> clock = std::make_shared<BenchClock>();
    std::shared_ptr<ScriptedEngine::Log> log = std::make_shared<ScriptedEngine::Log>();
    ScriptedEngine* engine = nullptr;
    std::unique_ptr<PlayerController> controller;
    QCoro::Task<void> opening;
    std::chrono::milliseconds position{0};

    explicit Playing(const QString& url)
    {
        PlayerControllerOptions options;
        options.clock = clock;
        options.probes.networkOnly = [](QString) -> QCoro::Task<std::optional<PlaybackFailure>> {
            co_return std::nullopt;
        };
        options.probes.channel = options.probes.networkOnly;
        controller = std::make_unique<PlayerController>(
            [this](EngineKind) {
                auto made = std::make_unique<ScriptedEngine>(log);
                engine = made.get();
                return made;
            },
            options);
        ChannelFields fields;
        fields.name = QStringLiteral("Canal");
        fields.url = url;
        opening = controller->play(Channel::create(fields));
        settle();
        engine->succeed(PlaybackState{true, 0ms, 5s, 0ms});
        settle();
    }

    void report(std::chrono::milliseconds step, std::chrono::milliseconds ahead)
    {
        position += step;
        engine->report(PlaybackState{true, position, ahead, 0ms});
    }

    // A minute of troubled live playback: a counted stall every 4 s between bursts of updates,
    // then enough updates for the full 600 buffer samples, live samples of the last 20 s.
    void fillRecords()
    {
        for (int cycle = 0; cycle < 15; ++cycle) {
            for (int i = 0; i < 19; ++i) {
                clock->advance(100ms);
                report(100ms, 3s);
            }
            engine->report(EngineStatus::buffering);
            clock->advance(2100ms);
            clock->tick();
            engine->report(EngineStatus::playing);
        }
        for (int i = 0; i < 315; ++i)
            report(10ms, 4s);
    }
};

const QString liveUrl = QStringLiteral("http://panel.test:8080/live/user/pass/20.ts");

void BM_StallWatchTick(benchmark::State& state)
{
    Playing playing(liveUrl);
    playing.fillRecords();
    for (auto _ : state)
        playing.clock->tick();
    state.counters["interruptions"] = playing.controller->recentInterruptions();
}
BENCHMARK(BM_StallWatchTick)->Unit(benchmark::kMicrosecond);

void BM_SignalValuesRead(benchmark::State& state)
{
    Playing playing(liveUrl);
    playing.fillRecords();
    int bars = 0;
    for (auto _ : state) {
        bars = playing.controller->signalBars();
        benchmark::DoNotOptimize(playing.controller->recentInterruptions());
    }
    state.counters["bars"] = bars;
    state.counters["interruptions"] = playing.controller->recentInterruptions();
}
BENCHMARK(BM_SignalValuesRead)->Unit(benchmark::kMicrosecond);

// One iteration is one minute of playback: 240 engine updates, 30 stall-watch ticks and 60
// reads of the signal values (the indicator's once-a-second refresh).
void BM_MinuteOfPlayback(benchmark::State& state)
{
    Playing playing(liveUrl);
    for (auto _ : state) {
        for (int quarter = 0; quarter < 240; ++quarter) {
            playing.clock->advance(250ms);
            playing.report(250ms, 6s);
            if (quarter % 8 == 7) playing.clock->tick();
            if (quarter % 4 == 3) {
                benchmark::DoNotOptimize(playing.controller->signalBars());
                benchmark::DoNotOptimize(playing.controller->recentInterruptions());
            }
        }
    }
    state.counters["share_of_a_core"] = benchmark::Counter(
        double(state.iterations()) * 60.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_MinuteOfPlayback)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
