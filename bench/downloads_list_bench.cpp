// The downloads dialog's list at 1,000 records with two transfers running: one change notice
// (both transfers moved on) updates the model and the rows a view shows read their values
// again. Must stay under 2 ms on the UI thread.
#include "app/downloads/download_controller.h"
#include "app/screens/downloads/downloads_list_model.h"
#include "tests/support/counting_store.h"
#include "tests/support/held_downloads.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTemporaryDir>

namespace {

// Restores a generated list through a real controller and model, resumes two records on held
// transfers, and then pushes progress into both by hand. Each timed iteration is two progress
// reports and one model refresh, with a dataChanged handler standing in for the view. The setup
// order matters: the store is filled before the controller is made, and both transfers must be
// running before their handles are fetched.
constexpr int kListRecords = 1000;

QString downloadsListStored(const QString& folder)
{
    QList<DownloadRecord> records;
    const QDateTime start = DownloadRecord::wallClockNow();
    for (int i = 0; i < kListRecords; ++i) {
        ChannelFields fields;
        fields.name = QStringLiteral("Película número %1 (2024) [4K]").arg(i);
        fields.url = QStringLiteral("http://provider.example:8080/movie/user/pass/%1.mkv").arg(100000 + i);
        fields.logo = QStringLiteral("http://provider.example/logos/%1.jpg").arg(i);
        DownloadRecord record;
        record.sourceId = QStringLiteral("source");
        record.key = QStringLiteral("movie:%1").arg(100000 + i);
        record.id = DownloadRecord::idOf(record.sourceId, record.key);
        record.item = Channel::create(fields);
        record.directory = folder;
        // The status follows i % 3: 0 is done, 1 interrupted, 2 failed.
        record.fileName = QStringLiteral("Película número %1.mkv").arg(i);
        // Done, failed and interrupted records, as a restart leaves them.
        record.status = i % 3 == 0 ? DownloadStatus::done : i % 3 == 1 ? DownloadStatus::interrupted
                                                                       : DownloadStatus::failed;
        if (record.status == DownloadStatus::failed) record.failure = DownloadFailure::network;
        record.bytesDone = qint64(i) * 1234567;
        // The extra byte keeps the total above zero for record 0.
        record.bytesTotal = qint64(i) * 2345678 + 1;
        if (i % 7 == 0) {
            record.format = DownloadFormat::mp4Compatible;
            // Only finished records get a conversion result: record 21 is both done and
            // mp4Compatible, while record 7 is mp4Compatible but interrupted and gets none.
            if (record.status == DownloadStatus::done) record.conversion = ConversionState::copied;
        }
        record.addedAt = start.addSecs(-i * 60);
        records.append(record);
    }
    QList<const DownloadRecord*> list;
    for (const DownloadRecord& record : records)
        list.append(&record);
    return downloadRecordsText(list);
}

// Runs the event loop until the condition holds, or gives up and returns false after 10 seconds.
// The condition is tested first, so one that already holds processes no events.
bool downloadsListSpin(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

void BM_NoticeWithTwoTransfers(benchmark::State& state)
{
    QTemporaryDir folder;
    auto store = std::make_shared<CountingStore>();
    store->values.insert(QStringLiteral("downloads_v1"), downloadsListStored(folder.path()));
    // Declared before the controller, so it outlives the controller that uses its transfer.
    HeldDownloads held;
    DownloadControllerOptions options;
    options.transfer = held.transfer();
    DownloadController controller(folder.path(), std::make_shared<HeldDownloadsEngine>(), store, options);
    DownloadsListModel model;
    model.setController(&controller);
    if (model.rowCount() != kListRecords) state.SkipWithError("records lost");

    // Two interrupted records near the top run again.
    const auto records = controller.records();
    // Indexes 1 and 4 are interrupted records, as both leave 1 when divided by 3. Stored order and
    // newest-first order agree here, because addedAt falls as the index rises.
    controller.resume(*records[1]);
    controller.resume(*records[4]);
    // Waits for both transfers to be running, since the handles fetched below belong to running
    // ones.
    if (!downloadsListSpin([&] { return held.running() == 2; })) state.SkipWithError("transfers did not start");
    const QString first = records[1]->item->url();
    const QString second = records[4]->item->url();
    auto a = held.of(first);
    auto b = held.of(second);

    // What a view does on dataChanged: read every role of the changed rows.
    int readRows = 0;
    // Connected only after the setup, so changes from resuming are not counted. Model and handler
    // share a thread, so the reads run inside the signal and their cost falls into the timed
    // iteration.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, &model,
                     [&](const QModelIndex& from, const QModelIndex& to) {
                         for (int row = from.row(); row <= to.row(); ++row) {
                             const QModelIndex index = model.index(row);
                             for (int role : model.roleNames().keys())
                                 benchmark::DoNotOptimize(model.data(index, role));
                             ++readRows;
                         }
                     });
    qint64 done = 0;
    for (auto _ : state) {
        // Every round moves on by 1 MiB, so each notice carries a new value; the total of 1 TiB is
        // reached only after 1,048,576 rounds.
        done += 1 << 20;
        a->onProgress(done, qint64(1) << 40);
        b->onProgress(done, qint64(1) << 40);
        // Called directly because the timed loop never returns to the event loop.
        model.refresh();
    }
    // Shows how narrow the change signals are: separate signals for rows 1 and 4 give 2, one range
    // from 1 to 4 gives 4, and a whole-list signal gives 1000.
    state.counters["rowsRead/notice"] = double(readRows) / double(state.iterations());
}
BENCHMARK(BM_NoticeWithTwoTransfers)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    // Must exist before the benchmarks run, as the wait for the transfers processes events.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
