// The library store of a heavy user: three playlist sources, each with 5000 progress values,
// 100 history lines and 5000 favorites. "Construct" reads the three settings; "RecordProgress"
// records one observation into a full book without a write; "ForcedWrite" is the UI thread's part
// of a forced progress write into the program's file store (the book's JSON text, the store's
// update and the save handed to its worker), the file written on the worker outside the timing.
#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include "app/library/library_controller.h"
#include "app/stores/file_key_value_store.h"
#include "app/stores/memory_store.h"
#include "bench/support/library_settings_generator.h"

namespace {

using namespace std::chrono_literals;

QList<LibraryBenchSource> libraryBenchSources()
{
    QList<LibraryBenchSource> sources;
    for (const char* id : {"0123456789ABCDEF", "1111111111111111", "FEDCBA9876543210"})
        sources.append(generatedLibrarySource(QString::fromLatin1(id), 5000, 100, 5000));
    return sources;
}

void Construct(benchmark::State& state)
{
    auto store = std::make_shared<MemoryStore>();
    storeLibrarySettings(*store, libraryBenchSources());
    qsizetype read = 0;
    for (auto _ : state) {
        LibraryController library(store);
        read = library.progress(QStringLiteral("FEDCBA9876543210")).size();
        benchmark::DoNotOptimize(read);
    }
    state.counters["progress_read"] = double(read);
}
BENCHMARK(Construct)->Unit(benchmark::kMillisecond);

void RecordProgress(benchmark::State& state)
{
    auto store = std::make_shared<MemoryStore>();
    storeLibrarySettings(*store, libraryBenchSources());
    LibraryController library(store);
    QDateTime now(QDate(2026, 3, 2), QTime(20, 0), Qt::UTC);
    library.setClock([&now] { return now; });
    const QString source = QStringLiteral("0123456789ABCDEF");
    // The run's first record writes; the timed ones fall within 30 s of it.
    QCoro::waitFor(library.recordProgress(source, QStringLiteral("movie:100000"), 6120s, false, false, 1s));
    int step = 0;
    for (auto _ : state) {
        ++step;
        auto recording = library.recordProgress(source, QStringLiteral("movie:102500"), 6120s, false, false,
                                                std::chrono::seconds(60 + step % 600));
        benchmark::DoNotOptimize(recording);
        state.PauseTiming();
        QCoro::waitFor(std::move(recording));
        state.ResumeTiming();
    }
    state.counters["book"] = double(library.progress(source).size());
}
BENCHMARK(RecordProgress)->Unit(benchmark::kMicrosecond);

void ForcedWrite(benchmark::State& state)
{
    QTemporaryDir dir;
    std::shared_ptr<FileKeyValueStore> store =
        QCoro::waitFor(FileKeyValueStore::open(dir.filePath(QStringLiteral("store.json"))));
    storeLibrarySettings(*store, libraryBenchSources());
    LibraryController library(store);
    const QString source = QStringLiteral("0123456789ABCDEF");
    int step = 0;
    for (auto _ : state) {
        ++step;
        auto recording = library.recordProgress(source, QStringLiteral("movie:101000"), 6120s, false, true,
                                                std::chrono::seconds(60 + step % 600));
        state.PauseTiming();
        QCoro::waitFor(std::move(recording));
        state.ResumeTiming();
    }
    state.counters["setting_KiB"] =
        double(store->getString(QStringLiteral("library_progress")).value_or(QString()).size()) / 1024.0;
}
BENCHMARK(ForcedWrite)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
