// A panel's series list of 50,000 series (about 50 MB of "get_series" JSON) fetched over
// loopback from a server on another thread, decoded into the series map, then written to and
// read back from the series-list cache file.
// Counters: body_MB; peak_x, the peak resident memory of one load above what the process held
// before, as a multiple of the body; held_MB, what the finished map holds; ui_pause_ms, the
// longest gap a 1-ms timer on the UI thread saw during the load; file_MB, the cache file.
#include "app/media_info/http_media_info_loader.h"
#include "app/media_info/media_info_cache.h"
#include "bench/support/loopback_body_server.h"
#include "bench/support/process_memory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimer>

#include <random>

namespace {

// The generated records get distinct ids, 10000 to 59999, so a loaded map with fewer entries than
// this means series were lost.
constexpr int kSeriesCount = 50000;

const char* const kWords[] = {"river",  "night",  "shadow", "garden", "winter", "harbour", "silent", "crown",
                              "storm",  "letter", "mirror", "island", "golden", "broken",  "north",  "secret",
                              "family", "ocean",  "summer", "empire", "lost",   "street",  "fire",   "glass"};

// Joins randomly picked words with single spaces; a count of 0 gives an empty text. No word holds
// a quote or backslash, so the result goes into a JSON string unescaped.
QByteArray mediaWords(std::mt19937& random, int count)
{
    QByteArray text;
    for (int i = 0; i < count; ++i) {
        if (i) text += ' ';
        text += kWords[random() % std::size(kWords)];
    }
    return text;
}

// Panel-style records: ids as numbers, ratings as texts and numbers, long artwork links and a
// plot of a few sentences, with the fields the reader does not use.
const QByteArray& seriesBody()
{
    // Built once, on first use, and kept until the process ends, so references to it stay valid on
    // the server's thread too. The fixed seed gives repeated runs of one build the same body.
    static const QByteArray body = [] {
        std::mt19937 random(7);
        QByteArray json = "[";
        // About 55 MB reserved up front, so appending does not keep moving a growing buffer.
        json.reserve(qsizetype(kSeriesCount) * 1100);
        for (int i = 0; i < kSeriesCount; ++i) {
            if (i) json += ',';
            // Record 0 has num 1, series_id 10000, year 2010 and category 2000; record 300 is back
            // at category 2000, as there are 300 categories. Years run from 2010 to 2023, so the
            // two digits after "20" need no padding. A draw of 37 makes the rating 3.7. The "\/"
            // pairs reach the body as JSON escapes, which a reader has to undo.
            json +=
                R"({"num":)" + QByteArray::number(i + 1) + R"(,"name":")" + mediaWords(random, 3) + ' ' +
                QByteArray::number(i) + R"(","series_id":)" + QByteArray::number(10000 + i) +
                R"(,"cover":"http:\/\/images.example-panel.tv\/covers\/w600\/)" +
                QByteArray::number(random()) + R"(.jpg","plot":")" + mediaWords(random, 60) +
                R"(.","cast":"Ana Soler, Joan Puig, Marta Ribas","director":"Pau Ferrer","genre":"Drama \/ Crime",)"
                R"("releaseDate":"20)" +
                QByteArray::number(10 + i % 14) + R"(-04-02","last_modified":")" +
                QByteArray::number(1650000000 + i) + R"(","rating":")" +
                QByteArray::number(random() % 100 / 10.0) +
                R"(","rating_5based":3.6,"backdrop_path":["http:\/\/images.example-panel.tv\/backdrops\/)" +
                QByteArray::number(random()) +
                R"(.jpg"],"youtube_trailer":"","episode_run_time":"45",)"
                R"("category_id":")" +
                QByteArray::number(2000 + i % 300) + R"("})";
        }
        return json + "]";
    }();
    return body;
}

struct SeriesPanel {
    // Builds the body now; otherwise the first request would build it inside a measured load.
    SeriesPanel() { seriesBody(); }
    XtreamApi api() const { return XtreamApi(server.origin(), "user", "pass"); }

    // The spelled-out return type passes on the shared body by reference; a deduced one would
    // return a QByteArray by value.
    LoopbackBodyServer server{[](const QByteArray&) -> const QByteArray& { return seriesBody(); }};
};

// Runs the event loop until the task ends, measuring the longest gap between 1-ms timer ticks.
template <typename T> T runMediaTask(QCoro::Task<T> task, double* longestPauseMs = nullptr)
{
    // Serves as both the result and the sign that the task has ended.
    std::optional<T> result;
    // Task and target are parameters, not captures, because a coroutine's frame keeps its
    // parameters but not its lambda's captures. The target is a local here, valid because this
    // function returns only once it is filled.
    auto wrapper = [](QCoro::Task<T> inner, std::optional<T>& out) -> QCoro::Task<void> {
        out = co_await std::move(inner);
    }(std::move(task), result);
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.nsecsElapsed();
    double longest = 0;
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        // Ticks at 5 ms and 17 ms count as a gap of 12 ms. The timer's own interval is included,
        // so even an idle loop shows about 1 ms.
        longest = std::max(longest, double(now - last) / 1e6);
        last = now;
    });
    probe.start(1);
    QEventLoop loop;
    while (!result)
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    // Keeps the larger value, so a caller passing the same variable on each pass gets the worst
    // pause of all passes; it must start initialized.
    if (longestPauseMs) *longestPauseMs = std::max(*longestPauseMs, longest);
    return std::move(*result);
}

void BM_SeriesListLoad(benchmark::State& state)
{
    SeriesPanel panel;
    HttpMediaInfoLoader loader;
    qint64 peak = 0;
    qint64 held = 0;
    double pause = 0;
    for (auto _ : state) {
        // The baseline already includes the served body, and the previous pass's map is gone by
        // now.
        const qint64 before = resetPeakMemory();
        SeriesInfoMapPtr map = runMediaTask(loader.series(panel.api()), &pause);
        peak = std::max(peak, processStatusBytes("VmHWM") - before);
        held = map->heldBytes();
        if (map->size() < kSeriesCount) state.SkipWithError("series missing");
    }
    const double body = double(seriesBody().size());
    state.SetBytesProcessed(state.iterations() * seriesBody().size());
    state.counters["body_MB"] = body / (1024 * 1024);
    state.counters["peak_x"] = double(peak) / body;
    state.counters["held_MB"] = double(held) / (1024 * 1024);
    state.counters["ui_pause_ms"] = pause;
}
// Wall time, since the server's thread does part of the work that the calling thread's processor
// time would miss.
BENCHMARK(BM_SeriesListLoad)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

SeriesInfoMapPtr loadedSeries()
{
    // Loaded once for both cache benchmarks, before their timed loops; the map outlives the panel
    // and loader that produced it.
    static const SeriesInfoMapPtr map = [] {
        SeriesPanel panel;
        HttpMediaInfoLoader loader;
        return runMediaTask(loader.series(panel.api()));
    }();
    return map;
}

void BM_SeriesCacheWrite(benchmark::State& state)
{
    const SeriesInfoMapPtr map = loadedSeries();
    QTemporaryDir dir;
    FileMediaInfoCache cache(dir.path());
    double pause = 0;
    // The lambda's captures stay valid while its coroutine is suspended, because the temporary
    // lives until runMediaTask returns.
    for (auto _ : state)
        runMediaTask(
            [&]() -> QCoro::Task<bool> {
                auto writing =
                    cache.writeSeries(QStringLiteral("panel"), map, QDateTime::currentDateTimeUtc());
                co_await std::move(writing);
                // A value is returned only because runMediaTask keeps its result in an optional,
                // which cannot hold void.
                co_return true;
            }(),
            &pause);
    state.counters["file_MB"] = double(QFileInfo(cache.pathFor("panel")).size()) / (1024 * 1024);
    state.counters["ui_pause_ms"] = pause;
}
BENCHMARK(BM_SeriesCacheWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SeriesCacheRead(benchmark::State& state)
{
    const SeriesInfoMapPtr map = loadedSeries();
    QTemporaryDir dir;
    FileMediaInfoCache cache(dir.path());
    // One time serves the write and all reads, so the entry's age stays zero against the 72 hours
    // however long the run takes.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    runMediaTask([&]() -> QCoro::Task<bool> {
        auto writing = cache.writeSeries(QStringLiteral("panel"), map, now);
        co_await std::move(writing);
        co_return true;
    }());
    double pause = 0;
    for (auto _ : state) {
        SeriesInfoMapPtr read =
            runMediaTask(cache.readSeries(QStringLiteral("panel"), std::chrono::hours(72), now), &pause);
        if (!read || read->size() != map->size()) state.SkipWithError("cache not read");
    }
    state.counters["ui_pause_ms"] = pause;
}
BENCHMARK(BM_SeriesCacheRead)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // Has to exist before the benchmarks run, as their timers and event loops depend on it.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
