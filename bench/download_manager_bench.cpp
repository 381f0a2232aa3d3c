// The download list at 2,000 records, on the UI thread: restore (reading the stored text and
// looking at every partial file), one save's text, and the list as the screens ask for it.
// Each must stay well under a frame budget of 20 ms.
#include "core/downloads/download_manager.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTemporaryDir>

namespace {

// Builds a synthetic download list as stored text and feeds it to a DownloadManager through its
// load service, so no real storage is involved. storedList() makes the text, services() wraps it,
// and the benchmarks then time restoring, serializing or listing. The last two restore once before
// their timed loop, since a manager has its records only after restore().
constexpr int kRecords = 2000;

QString storedList(const QString& folder)
{
    QList<DownloadRecord> records;
    const QDateTime start = DownloadRecord::wallClockNow();
    for (int i = 0; i < kRecords; ++i) {
        ChannelFields fields;
        fields.name = QStringLiteral("Película número %1 (2024) [4K]").arg(i);
        fields.url = QStringLiteral("http://provider.example:8080/movie/user/pass/%1.mkv").arg(100000 + i);
        fields.logo = QStringLiteral("http://provider.example/logos/%1.jpg").arg(i);
        fields.group = QStringLiteral("Cine %1").arg(i % 40);
        if (i % 5 == 0) fields.headers = {{"User-Agent", "Box/1"}, {"Referer", "http://provider.example/"}};
        DownloadRecord record;
        record.sourceId = QStringLiteral("source-%1").arg(i % 3);
        record.key = QStringLiteral("movie:%1").arg(100000 + i);
        record.id = DownloadRecord::idOf(record.sourceId, record.key);
        record.item = Channel::create(fields);
        record.directory = folder;
        record.fileName = QStringLiteral("Película número %1.mkv").arg(i);
        record.status = DownloadStatus(i % 6);
        // Widened before multiplying: as an int the product would overflow from record 1740 on,
        // and the total below from record 916 on.
        record.bytesDone = qint64(i) * 1234567;
        record.bytesTotal = qint64(i) * 2345678;
        if (i % 7 == 0) record.format = DownloadFormat::mp4Compatible;
        // Each record is a minute older than the one before, so record 0 is the newest.
        record.addedAt = start.addSecs(-i * 60);
        records.append(record);
    }
    // The pointers are taken only once records is complete, because an append could move its
    // elements.
    QList<const DownloadRecord*> list;
    for (const DownloadRecord& record : records)
        list.append(&record);
    return downloadRecordsText(list);
}

DownloadManager::Services services(const QString& text)
{
    DownloadManager::Services s;
    s.folder = [] { return QString(); };
    // The text is captured by value, so the service stays valid after the argument is gone.
    s.load = [text] { return std::optional(text); };
    return s;
}

void BM_Restore(benchmark::State& state)
{
    QTemporaryDir folder;
    const QString text = storedList(folder.path());
    for (auto _ : state) {
        // A new manager for each iteration makes every restore start from nothing; its
        // construction and destruction are timed too.
        DownloadManager manager(services(text));
        manager.restore();
        // A restore that dropped records would look fast, so a wrong count is reported as an
        // error.
        if (manager.records().size() != kRecords) state.SkipWithError("records lost");
    }
}
BENCHMARK(BM_Restore)->Unit(benchmark::kMillisecond);

void BM_SaveText(benchmark::State& state)
{
    QTemporaryDir folder;
    // Declared after the folder, so the manager is destroyed before the temporary directory is
    // removed.
    DownloadManager manager(services(storedList(folder.path())));
    manager.restore();
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.storedText());
}
BENCHMARK(BM_SaveText)->Unit(benchmark::kMillisecond);

void BM_Records(benchmark::State& state)
{
    QTemporaryDir folder;
    DownloadManager manager(services(storedList(folder.path())));
    manager.restore();
    for (auto _ : state)
        benchmark::DoNotOptimize(manager.records());
}
BENCHMARK(BM_Records)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // A main of its own, instead of the library's macro, lets the application object exist before
    // any benchmark runs.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
