/*
 * Drives WindowManagerFrame against a FakeWindowShell and checks the order of shell calls, the
 * waits between them, the state the frame reports and the log lines it writes. Fullscreen changes
 * are coroutines, so a test starts them and runs them to the end with runTask. With FakeTime the
 * waits take no real time but still move the clock that the frame reads. The log lines are read
 * back from a real file in the test's temporary directory.
 */
#include "app/window/window_manager_frame.h"

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QTimer>
#include <gtest/gtest.h>

#include "app/diagnostics/diagnostic_log.h"
#include "tests/app/window/fake_window_shell.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;

namespace {

// Fake time: every wait returns at once and moves the clock, and is recorded.
struct FakeTime {
    // Starts at the clock's zero point; only differences between readings count.
    std::chrono::steady_clock::time_point now{};
    std::vector<long long> waits;
    WindowManagerFrame::Clock clock()
    {
        // Reads the member at each call, so the frame sees the time that sleep() has added. The
        // FakeTime must outlive the frame that holds this function.
        return [this] { return now; };
    }
    WindowManagerFrame::Sleep sleep()
    {
        return [this](std::chrono::milliseconds ms) -> QCoro::Task<void> {
            waits.push_back(ms.count());
            // Moves time by exactly the requested wait, which lets a polling loop reach its
            // deadline without real delay.
            now += ms;
            co_return;
        };
    }
};

class WindowManagerFrameTest : public TempDirTest {
protected:
    void SetUp() override
    {
        // The base has to prepare the temporary directory before path() is used for the log.
        TempDirTest::SetUp();
        diagnosticLog = DiagnosticLog::open(path(), "1.0");
    }
    // Replaces the process-wide log, so later tests do not go on writing into this test's file.
    void TearDown() override { diagnosticLog = DiagnosticLog(); }

    QStringList windowLines() const
    {
        // Lines still held by the log would be missing from the file without this flush.
        diagnosticLog.flush();
        QFile file(diagnosticLog.filePath());
        if (!file.open(QIODevice::ReadOnly)) return {};
        QStringList lines;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const int at = line.indexOf("ventana: ");
            // Cuts off whatever stands before the marker, so tests can compare the plain message.
            // Lines without the marker are left out.
            if (at >= 0) lines << QString::fromUtf8(line.mid(at));
        }
        return lines;
    }

    FakeWindowShell shell;
    FakeTime time;
};

TEST_F(WindowManagerFrameTest, EnteringFromMaximizedRestoresFirstAndLeavingMaximizesAgain)
{
    shell.maximized = true;
    // The countdown starts with unmaximize(), so the isMaximized() check below does not use up one
    // of the three questions.
    shell.restoreDelayPolls = 3;
    WindowManagerFrame frame(shell, time.clock(), time.sleep());
    ASSERT_TRUE(frame.isMaximized());

    runTask(frame.setFullscreen(true));
    EXPECT_EQ(shell.calls, QStringList({"unmaximize", "fullscreen on"}));
    // Two polls of 25 ms while still maximized, then 120 ms once restored.
    EXPECT_EQ(time.waits, (std::vector<long long>{25, 25, 120}));
    EXPECT_TRUE(frame.isFullscreen());
    EXPECT_FALSE(frame.isMaximized());

    time.waits.clear();
    runTask(frame.setFullscreen(false));
    EXPECT_EQ(shell.calls.mid(2), QStringList({"fullscreen off", "maximize"}));
    // Leaving has one wait of its own, 80 ms. The window is maximized again because the frame
    // remembers how it was on entering.
    EXPECT_EQ(time.waits, (std::vector<long long>{80}));
    EXPECT_FALSE(frame.isFullscreen());
    EXPECT_TRUE(frame.isMaximized());
}

TEST_F(WindowManagerFrameTest, ARestoreThatNeverComesEndsAtTheDeadline)
{
    shell.maximized = true;
    // 1000 questions at 25 ms would take about 25 s, far past the deadline.
    shell.restoreDelayPolls = 1000;
    WindowManagerFrame frame(shell, time.clock(), time.sleep());
    runTask(frame.setFullscreen(true));
    long long waited = 0;
    for (long long w : time.waits) waited += w;
    // That is 80 polls of 25 ms, with no 120 ms pause added, and fullscreen is still entered
    // afterwards.
    EXPECT_EQ(waited, 2000);
    EXPECT_EQ(shell.calls.last(), "fullscreen on");
}

TEST_F(WindowManagerFrameTest, FromARestoredWindowLeavingDoesNotMaximize)
{
    WindowManagerFrame frame(shell, time.clock(), time.sleep());
    runTask(frame.setFullscreen(true));
    runTask(frame.setFullscreen(false));
    EXPECT_EQ(shell.calls, QStringList({"fullscreen on", "fullscreen off"}));
    // With nothing to restore, neither direction waits at all.
    EXPECT_TRUE(time.waits.empty());
}

TEST_F(WindowManagerFrameTest, SecondEnterDoesNothingAndWritesNoLine)
{
    WindowManagerFrame frame(shell, time.clock(), time.sleep());
    runTask(frame.setFullscreen(true));
    runTask(frame.setFullscreen(true));
    EXPECT_EQ(shell.calls, QStringList({"fullscreen on"}));
    const QStringList lines = windowLines();
    ASSERT_EQ(lines.size(), 1);
    // The duration between the two fixed parts varies from run to run, so only the start and the
    // end are compared.
    EXPECT_TRUE(lines[0].startsWith("ventana: pantalla completa activada en ")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(" ms"));
}

TEST_F(WindowManagerFrameTest, CallsMadeAtOnceRunInCallOrder)
{
    shell.maximized = true;
    // The restore comes at the second question, so the first call has to wait at least once before
    // it can go on.
    shell.restoreDelayPolls = 2;
    // Real waits, so the first call is still waiting when the second is queued.
    WindowManagerFrame frame(shell, time.clock(), [](std::chrono::milliseconds) -> QCoro::Task<void> {
        QTimer timer;
        timer.setSingleShot(true);
        // Waits 5 ms whatever the frame asks for: long enough to return to the event loop, short
        // enough for a test.
        timer.start(5);
        co_await timer;
    });
    auto first = frame.setFullscreen(true);
    // Asks to leave before the first call has entered. Run out of turn, it would find the window
    // not in fullscreen and "fullscreen off" would not follow "fullscreen on".
    auto second = frame.setFullscreen(false);
    runTask(std::move(first));
    runTask(std::move(second));
    EXPECT_EQ(shell.calls, QStringList({"unmaximize", "fullscreen on", "fullscreen off", "maximize"}));
}

TEST_F(WindowManagerFrameTest, AFailingStepFailsItsCallerAndTheNextStillRuns)
{
    WindowManagerFrame frame(shell, time.clock(), time.sleep());
    shell.failFullscreen = true;
    auto failing = frame.setFullscreen(true);
    // QCoro tasks start when called, and nothing here has to wait, so the first call has already
    // failed. Its exception stays in the task until runTask takes it out, and clearing the flag
    // affects only the next call.
    shell.failFullscreen = false;
    auto next = frame.setFullscreen(true);
    EXPECT_THROW(runTask(std::move(failing)), std::runtime_error);
    runTask(std::move(next));
    EXPECT_TRUE(frame.isFullscreen());
}

TEST_F(WindowManagerFrameTest, SystemFullscreenSetsTheStateAndALaterEnterDoesNothing)
{
    WindowManagerFrame frame(shell, time.clock(), time.sleep());
    emit shell.windowEvent(WindowShell::Event::enteredFullscreen);
    EXPECT_TRUE(frame.isFullscreen());
    runTask(frame.setFullscreen(true));
    // The shell is asked for nothing, because the event alone had already put the frame in
    // fullscreen.
    EXPECT_TRUE(shell.calls.isEmpty());
}

TEST_F(WindowManagerFrameTest, EachEventWritesItsOwnLine)
{
    WindowManagerFrame frame(shell, time.clock(), time.sleep());
    using E = WindowShell::Event;
    // The expected lines below follow this order, so both lists must change together.
    for (E event : {E::maximized, E::unmaximized, E::enteredFullscreen, E::leftFullscreen, E::minimized,
                    E::restoredFromMinimized, E::resized, E::moved, E::focused, E::lostFocus})
        emit shell.windowEvent(event);
    EXPECT_EQ(windowLines(), QStringList({"ventana: maximizada", "ventana: restaurada",
                                          "ventana: entró en pantalla completa",
                                          "ventana: salió de pantalla completa", "ventana: minimizada",
                                          "ventana: restaurada desde minimizada", "ventana: redimensionada",
                                          "ventana: movida", "ventana: con foco", "ventana: sin foco"}));
}

TEST_F(WindowManagerFrameTest, CaptionOperationsForwardAndToggleMaximizeAsks)
{
    WindowManagerFrame frame(shell, time.clock(), time.sleep());
    frame.minimize();
    frame.startDragging();
    frame.toggleMaximize();
    // The first toggle left the fake maximized, so the same call now restores it.
    frame.toggleMaximize();
    frame.close();
    EXPECT_EQ(shell.calls, QStringList({"minimize", "drag", "maximize", "unmaximize", "close"}));
}

TEST(NoWindowFrameTest, StaysPlainAndDoesNothing)
{
    NoWindowFrame frame;
    EXPECT_FALSE(frame.isCustom());
    runTask(frame.setFullscreen(true));
    EXPECT_FALSE(frame.isFullscreen());
    // With no frame installed, windowFrame() still gives a usable plain one. This relies on other
    // tests clearing the frame they installed.
    EXPECT_FALSE(windowFrame()->isCustom());
}

}  // namespace
