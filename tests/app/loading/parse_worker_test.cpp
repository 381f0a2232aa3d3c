#include <gtest/gtest.h>

#include "app/loading/parse_worker.h"
#include "core/snapshots/playlist_snapshot_cache.h"
#include "tests/app/loading/m3u_text.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

#include <QDir>
#include <QSemaphore>

#include <atomic>

namespace {

// The text in chunks of a fixed size; records the backlog the worker had at every pull.
class MemoryStream : public ByteChunkStream {
public:
    MemoryStream(QByteArray text, qsizetype chunk) : m_text(std::move(text)), m_chunk(chunk) {}

    QCoro::Task<std::optional<QByteArray>> next() override
    {
        if (onPull) onPull();
        if (m_offset >= m_text.size()) co_return std::nullopt;
        QByteArray piece = m_text.mid(m_offset, m_chunk);
        m_offset += piece.size();
        co_return piece;
    }

    qint64 pulled() const { return m_offset; }
    std::function<void()> onPull;

private:
    QByteArray m_text;
    qsizetype m_chunk;
    qint64 m_offset = 0;
};

struct Report {
    qint64 length;
    qint64 entries;
};

class ParseWorkerTest : public TempDirTest {
protected:
    QStringList temporaryFiles() const
    {
        return QDir(path()).entryList({QStringLiteral("*.tmp")}, QDir::Files);
    }
};

} // namespace

TEST_F(ParseWorkerTest, SmallBodyTravelsAsOneBlockAtTheEnd)
{
    std::atomic_int blocks = 0;
    ParseWorker::Options options;
    options.onWorkerStep = [&](ParseWorker::Step step) {
        if (step == ParseWorker::Step::block) ++blocks;
    };
    QByteArray text = m3uText(800);
    text.resize(102400, '\n');
    auto worker = ParseWorker::start(std::nullopt, std::nullopt, std::nullopt, options);
    std::vector<Report> reports;
    runTask(
        worker->feed(std::make_shared<MemoryStream>(text, text.size()), [&](qint64 length, qint64 entries) {
            reports.push_back({length, entries});
        }));
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].length, 102400);
    EXPECT_EQ(reports[1].length, 0);
    EXPECT_EQ(reports[1].entries, 800);
    EXPECT_EQ(blocks, 1);

    const PlaylistPtr playlist = runTask(worker->finish());
    ASSERT_EQ(playlist->channels().size(), 800);
    EXPECT_EQ(playlist->channels()[5]->name(), u"Channel 5");
    EXPECT_EQ(playlist->catalog().live.size(), 800); // built on the worker
}

TEST_F(ParseWorkerTest, BackPressurePausesReadingUntilTheWorkerCatchesUp)
{
    constexpr qint64 MiB = 1024 * 1024;
    constexpr qsizetype chunk = 64 * 1024;
    QSemaphore gate;
    std::atomic_bool open = false;
    ParseWorker::Options options;
    options.onWorkerStep = [&](ParseWorker::Step step) {
        if (step == ParseWorker::Step::block && !open) gate.acquire();
    };
    auto worker = ParseWorker::start(std::nullopt, std::nullopt, std::nullopt, options);
    // 10 MiB, mostly comment lines: cheap to parse, so the test measures the flow, not the parser.
    QByteArray text = m3uText(1000);
    const QByteArray comment = "# " + QByteArray(97, 'x') + "\n";
    while (text.size() < 10 * MiB)
        text += comment;
    auto stream = std::make_shared<MemoryStream>(text, chunk);
    std::vector<qint64> backlogs; // read but not parsed, at every pull
    stream->onPull = [&] { backlogs.push_back(stream->pulled() - worker->bytesParsed()); };

    QCoro::Task<void> feeding = worker->feed(stream, {});
    // The worker is stuck on its first block: reading stops just past 4 MiB.
    ASSERT_TRUE(spinUntil([&] { return stream->pulled() > 4 * MiB; }));
    spinUntil([] { return false; }, std::chrono::milliseconds(50));
    EXPECT_LE(stream->pulled(), 4 * MiB + chunk);
    const size_t pullsWhilePaused = backlogs.size();

    open = true;
    gate.release(1000);
    runTask(std::move(feeding));
    EXPECT_EQ(stream->pulled(), text.size());
    EXPECT_EQ(worker->bytesParsed(), text.size());
    // The first pull after the pause came once the backlog was under 2 MiB.
    ASSERT_GT(backlogs.size(), pullsWhilePaused);
    EXPECT_LT(backlogs[pullsWhilePaused], 2 * MiB);
    for (qint64 backlog : backlogs)
        EXPECT_LE(backlog, 4 * MiB + chunk);
    EXPECT_EQ(runTask(worker->finish())->channels().size(), 1000);
}

TEST_F(ParseWorkerTest, SnapshotIsPutInPlaceOnlyWhenCommitted)
{
    const QString snapshot = path(QStringLiteral("playlist_a_0123456789ab.vlist"));
    auto worker = ParseWorker::start(std::nullopt, std::nullopt, snapshot);
    runTask(worker->feed(std::make_shared<MemoryStream>(m3uText(300), 1000), {}));
    EXPECT_EQ(runTask(worker->finish())->channels().size(), 300);
    EXPECT_FALSE(QFileInfo::exists(snapshot));
    EXPECT_TRUE(runTask(worker->commitSnapshot()));
    const PlaylistPtr saved = runTask(readPlaylistSnapshot(snapshot));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->channels().size(), 300);
    EXPECT_TRUE(temporaryFiles().isEmpty());

    // A worker that is let go after parsing leaves the saved copy as it was.
    const QByteArray before = readFile(QFileInfo(snapshot).fileName());
    auto rejected = ParseWorker::start(std::nullopt, std::nullopt, snapshot);
    runTask(rejected->feed(std::make_shared<MemoryStream>(m3uText(5), 1000), {}));
    runTask(rejected->finish());
    rejected->dispose();
    EXPECT_TRUE(spinUntil([&] { return temporaryFiles().isEmpty(); }));
    EXPECT_EQ(readFile(QFileInfo(snapshot).fileName()), before);
}

TEST_F(ParseWorkerTest, SnapshotThatCannotBeCreatedGivesThePlaylistInMemory)
{
    writeFile(QStringLiteral("file"), "not a folder");
    auto worker = ParseWorker::start(std::nullopt, std::nullopt, path(QStringLiteral("file/sub/x.vlist")));
    runTask(worker->feed(std::make_shared<MemoryStream>(m3uText(40), 100), {}));
    EXPECT_EQ(runTask(worker->finish())->channels().size(), 40);
    EXPECT_FALSE(runTask(worker->commitSnapshot()));
}

TEST_F(ParseWorkerTest, DisposeWhileFeedingReportsNothingFurther)
{
    const QString snapshot = path(QStringLiteral("x.vlist"));
    auto worker = ParseWorker::start(std::nullopt, std::nullopt, snapshot);
    auto stream = std::make_shared<MemoryStream>(m3uText(5000), 1000);
    int pulls = 0;
    stream->onPull = [&] {
        if (++pulls == 4) worker->dispose();
    };
    std::vector<Report> reports;
    runTask(worker->feed(stream, [&](qint64 length, qint64 entries) {
        reports.push_back({length, entries});
    }));
    EXPECT_EQ(reports.size(), 3u);
    for (const Report& report : reports)
        EXPECT_GT(report.length, 0);
    EXPECT_THROW(runTask(worker->finish()), ParseWorkerError);
    // Once the worker's end is seen: a file made late would only show after a first look.
    runTask(worker->discard());
    EXPECT_TRUE(temporaryFiles().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(snapshot));
}

TEST_F(ParseWorkerTest, FailureWhileFinishingGivesItsTextAndCommitsNothing)
{
    const QString snapshot = path(QStringLiteral("x.vlist"));
    ParseWorker::Options options;
    options.onWorkerStep = [](ParseWorker::Step step) {
        if (step == ParseWorker::Step::finish)
            throw std::runtime_error("disk went away at http://u:p@panel.test/x");
    };
    auto worker = ParseWorker::start(std::nullopt, std::nullopt, snapshot, options);
    runTask(worker->feed(std::make_shared<MemoryStream>(m3uText(50), 100), {}));
    try {
        runTask(worker->finish());
        FAIL() << "finish succeeded";
    } catch (const ParseWorkerError& error) {
        EXPECT_EQ(error.text(), u"disk went away at [enlace: panel.test]");
    }
    EXPECT_FALSE(runTask(worker->commitSnapshot()));
    EXPECT_TRUE(spinUntil([&] { return temporaryFiles().isEmpty(); }));
    EXPECT_FALSE(QFileInfo::exists(snapshot));
}
