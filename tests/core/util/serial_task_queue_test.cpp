#include <QTimer>
#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>

#include "core/util/io_error.h"
#include "core/util/off_thread.h"
#include "core/util/serial_task_queue.h"
#include "core/util/whole_file.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

namespace {
QCoro::Task<void> sleepFor(int ms)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(ms);
    co_await timer;
}
} // namespace

TEST(SerialTaskQueue, RunsJobsOneAtATimeInOrderAndAFailureDoesNotBlockTheRest)
{
    SerialTaskQueue queue;
    QStringList events;
    auto job = [&events](QString name, int ms, bool fail) {
        return [&events, name, ms, fail]() -> QCoro::Task<void> {
            events << name + QStringLiteral(" start");
            co_await sleepFor(ms);
            events << name + QStringLiteral(" end");
            if (fail) throw IoError(name + QStringLiteral(" failed"));
        };
    };
    // The first job is the slowest: the others must still wait for it.
    QCoro::Task<void> first = queue.run(job(QStringLiteral("a"), 30, true));
    QCoro::Task<void> second = queue.run(job(QStringLiteral("b"), 1, false));
    QCoro::Task<void> third = queue.run(job(QStringLiteral("c"), 1, false));
    EXPECT_TRUE(queue.busy());
    EXPECT_THROW(runTask(std::move(first)), IoError);
    runTask(std::move(second));
    runTask(std::move(third));
    EXPECT_EQ(events, QStringList({"a start", "a end", "b start", "b end", "c start", "c end"}));
    EXPECT_FALSE(queue.busy());
}

TEST(OffThread, ReturnsTheResultAndCarriesFailuresBack)
{
    EXPECT_EQ(runTask(runOffThread([] { return 42; })), 42);
    try {
        runTask(runOffThread([] { throw IoError(QStringLiteral("sin disco")); }));
        FAIL() << "expected a failure";
    } catch (const IoError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("sin disco"));
    }
    EXPECT_THROW(runTask(runOffThread([]() -> int { throw std::runtime_error("boom"); })), IoError);
}

class WholeFileTest : public TempDirTest {};

TEST_F(WholeFileTest, ReplacesTheWholeFileAndLeavesNoTemporaryBehind)
{
    const QString file = path(QStringLiteral("a/b/data.json"));
    EXPECT_FALSE(readWholeFile(file).has_value());
    writeWholeFile(file, "first, longer content");
    writeWholeFile(file, "second");
    EXPECT_EQ(readWholeFile(file), QByteArray("second"));
    EXPECT_FALSE(exists(QStringLiteral("a/b/data.json.tmp")));
}

TEST_F(WholeFileTest, FailsWhenTheFolderCannotBeMade)
{
    writeFile(QStringLiteral("blocker"), "a file where a folder should be");
    EXPECT_THROW(writeWholeFile(path(QStringLiteral("blocker/data.json")), "x"), IoError);
}
