// Fetches the categories of a generated 300,000-stream panel (100,000 live streams, 180,000
// movies, 20,000 series, about 100 MB of JSON) from a panel server on another thread of this
// process, and writes and reads back its categories cache file.
// Counters: MB/s of panel JSON through the loader; peak_MB, the peak resident memory of one
// fetch above what the process held before it; file_KB, the size of the cache file.
#include "app/loading/http_xtream_categories_loader.h"
#include "app/loading/xtream_categories_cache.h"
#include "bench/support/loopback_body_server.h"
#include "bench/support/process_memory.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QUrlQuery>

#include <map>
#include <random>

namespace {

constexpr int kLive = 100000;
constexpr int kMovies = 180000;
constexpr int kSeries = 20000;
constexpr int kCategoriesPerKind = 300;

QByteArray categoryList(int first)
{
    QByteArray json = "[";
    for (int i = 0; i < kCategoriesPerKind; ++i) {
        if (i) json += ',';
        json += R"({"category_id":")" + QByteArray::number(first + i) + R"(","category_name":"Category )" +
                QByteArray::number(first + i) + R"( | HD","parent_id":0})";
    }
    return json + "]";
}

// Panel-style objects: numbers sometimes as texts, long artwork links, ratings and dates.
QByteArray streamList(int count, int firstCategory, const char* kind)
{
    std::mt19937 random(count);
    QByteArray json = "[";
    json.reserve(qsizetype(count) * 360);
    for (int i = 0; i < count; ++i) {
        const int category = firstCategory + int(random() % kCategoriesPerKind);
        if (i) json += ',';
        json += R"({"num":)" + QByteArray::number(i + 1) + R"(,"name":"Stream )" + QByteArray::number(i) +
                R"( \u00c9dition FHD","stream_type":")" + kind + R"(","stream_id":)" +
                QByteArray::number(1000 + i) +
                R"(,"stream_icon":"http:\/\/images.example-panel.tv\/posters\/w600\/)" +
                QByteArray::number(random()) + R"(.jpg","epg_channel_id":null,"added":")" +
                QByteArray::number(1600000000 + i) + R"(","rating":")" +
                QByteArray::number(random() % 100 / 10.0) + R"(","rating_5based":3.5,)" +
                R"("category_id":")" + QByteArray::number(category) +
                R"(","container_extension":"mkv","custom_sid":"","direct_source":""})";
    }
    return json + "]";
}

QByteArray seriesList()
{
    QByteArray json = "[";
    for (int i = 0; i < kSeries; ++i) {
        if (i) json += ',';
        json += R"({"num":)" + QByteArray::number(i + 1) + R"(,"name":"Series number )" +
                QByteArray::number(i) + R"j( (2019)","series_id":)j" + QByteArray::number(i) +
                R"(,"cover":"http:\/\/images.example-panel.tv\/covers\/)" + QByteArray::number(i) +
                R"(.jpg","plot":"A long plot text that panels send with every series of the list.",)"
                R"("cast":"Someone, Someone Else","genre":"Drama","last_modified":")" +
                QByteArray::number(1650000000 + i) + R"(","rating":"7.1","category_id":")" +
                QByteArray::number(2000 + i % kCategoriesPerKind) + R"("})";
    }
    return json + "]";
}

const std::map<QByteArray, QByteArray>& panelBodies()
{
    static const std::map<QByteArray, QByteArray> bodies{
        {"get_live_categories", categoryList(0)},
        {"get_vod_categories", categoryList(1000)},
        {"get_series_categories", categoryList(2000)},
        {"get_live_streams", streamList(kLive, 0, "live")},
        {"get_vod_streams", streamList(kMovies, 1000, "movie")},
        {"get_series", seriesList()},
    };
    return bodies;
}

qint64 panelBytes()
{
    qint64 total = 0;
    for (const auto& [action, body] : panelBodies())
        total += body.size();
    return total;
}

template <typename T> T runUntilDone(QCoro::Task<T> task)
{
    std::optional<T> result;
    auto wrapper = [](QCoro::Task<T> inner, std::optional<T>& out) -> QCoro::Task<void> {
        out = co_await std::move(inner);
    }(std::move(task), result);
    QEventLoop loop;
    while (!result)
        loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
    return std::move(*result);
}

struct Panel {
    Panel() { panelBodies(); }
    XtreamApi api() const { return XtreamApi(server.origin(), "user", "pass"); }

    LoopbackBodyServer server{[](const QByteArray& target) -> const QByteArray& {
        const QByteArray action =
            QUrlQuery(QUrl(QString::fromUtf8(target))).queryItemValue(QStringLiteral("action")).toUtf8();
        return panelBodies().at(action);
    }};
};

void BM_LoadPanel(benchmark::State& state)
{
    Panel panel;
    HttpXtreamCategoriesLoader loader;
    qint64 peak = 0;
    for (auto _ : state) {
        const qint64 before = resetPeakMemory();
        XtreamCategories categories = runUntilDone(loader.load(panel.api()));
        peak = std::max(peak, processStatusBytes("VmHWM") - before);
        benchmark::DoNotOptimize(categories);
    }
    state.SetBytesProcessed(state.iterations() * panelBytes());
    state.counters["peak_MB"] = double(peak) / (1024 * 1024);
}
BENCHMARK(BM_LoadPanel)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

const XtreamCategories& loadedCategories()
{
    static const XtreamCategories categories = [] {
        Panel panel;
        HttpXtreamCategoriesLoader loader;
        return runUntilDone(loader.load(panel.api()));
    }();
    return categories;
}

void BM_CacheWrite(benchmark::State& state)
{
    const XtreamCategories& categories = loadedCategories();
    QTemporaryDir dir;
    const QString file = dir.filePath("categories_panel.json.gz");
    for (auto _ : state)
        benchmark::DoNotOptimize(
            FileXtreamCategoriesCache::writeFileSync(file, QDateTime::currentDateTimeUtc(), categories));
    state.counters["file_KB"] = double(QFileInfo(file).size()) / 1024;
}
BENCHMARK(BM_CacheWrite)->Unit(benchmark::kMillisecond);

void BM_CacheRead(benchmark::State& state)
{
    const XtreamCategories& categories = loadedCategories();
    QTemporaryDir dir;
    FileXtreamCategoriesCache cache(dir.path());
    const QDateTime now = QDateTime::currentDateTimeUtc();
    FileXtreamCategoriesCache::writeFileSync(cache.pathFor("panel"), now, categories);
    for (auto _ : state) {
        std::optional<XtreamCategories> read =
            runUntilDone(cache.read("panel", std::chrono::seconds(86400), now));
        if (!read) state.SkipWithError("cache not read");
        benchmark::DoNotOptimize(read);
    }
}
BENCHMARK(BM_CacheRead)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
