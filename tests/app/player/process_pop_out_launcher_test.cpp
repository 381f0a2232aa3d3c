/*
 * Follows windows through the launcher's care: launch, first presence, staleness, exit, disposal,
 * and life after the launcher. The fixture records every launch in started and hands the stub's
 * commands over through files, while tests move now and call pollNow, so that time limits can be
 * checked to the millisecond. The index in started matches the number in the window's presence
 * file, because a failed start uses up a number as well.
 */
#include "app/player/pop_out_presence.h"
#include "app/player/pop_out_request.h"
#include "app/player/process_pop_out_launcher.h"
#include "core/util/io_error.h"
#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QSaveFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

// A stub window is a whole Qt program: on a loaded machine it can take far longer than the
// default wait to start and answer.
constexpr auto popOutLauncherWindowLimit = 60s;

ChannelPtr channel(const QString& url, const QString& name = QStringLiteral("Canal"))
{
    ChannelFields item;
    item.name = name;
    item.url = url;
    return Channel::create(item);
}

// The first match counts. Empty text stands both for a missing argument and for one without a
// value, which the destructor relies on before it deletes a folder.
QString argumentValue(const QStringList& arguments, const QString& prefix)
{
    for (const QString& argument : arguments) {
        if (argument.startsWith(prefix)) return argument.mid(prefix.size());
    }
    return {};
}

// Real child processes on fake time: every window is the stub program, steered through a
// command file of its own; the clock and the delayed actions belong to the test.
class ProcessPopOutLauncherTest : public ::testing::Test {
protected:
    struct Started {
        QString program;
        QStringList arguments;
        // Null until the start has finished, and null again once the QProcess is deleted;
        // exitWindow waits for the latter.
        QPointer<QProcess> process;
        QString control;
    };
    struct Delayed {
        std::chrono::milliseconds delay;
        QPointer<QObject> context;
        std::function<void()> action;
    };

    ProcessPopOutLauncherTest()
    {
        // The three callbacks refer to the fixture, so the launcher must not outlive it.
        ProcessPopOutLauncher::Options options;
        options.startProcess = [this](QString program, QStringList arguments) {
            return start(std::move(program), std::move(arguments));
        };
        options.now = [this] { return now; };
        options.later = [this](std::chrono::milliseconds delay, QObject* context,
                               std::function<void()> action) {
            // Nothing runs by itself: a test that wants the delayed action calls it from this
            // list.
            delayed.push_back({delay, context, std::move(action)});
        };
        launcher = std::make_unique<ProcessPopOutLauncher>(std::move(options));
    }

    ~ProcessPopOutLauncherTest() override
    {
        // The launcher goes before the state its callbacks use. Its windows live on without it, so
        // the loop below has to end them.
        launcher.reset();
        for (Started& window : started) {
            if (window.process && window.process->state() != QProcess::NotRunning) {
                window.process->kill();
                window.process->waitForFinished(5000);
            }
            // Request folders are left for the window or the 30-second deletion, which the
            // test's own clock never reaches.
            const QString request = argumentValue(window.arguments, "--pop-out=");
            if (!request.isEmpty()) QDir(QFileInfo(request).absolutePath()).removeRecursively();
        }
        // Empty when no window opened: QDir("") would be the working folder.
        if (!launcherPresenceFolder.isEmpty()) QDir(launcherPresenceFolder).removeRecursively();
    }

    // Stands in for the launcher's process start: it notes what the launcher asked for, then
    // starts the stub, or a program that does not exist when a failure is wanted.
    QCoro::Task<QProcess*> start(QString program, QStringList arguments)
    {
        Started window{program, arguments, nullptr, controls.filePath(QString::number(started.size()))};
        const bool fail = failNextStart;
        // Cleared at once, so one request for failure affects one start.
        failNextStart = false;
        // Stored before the start, so the arguments can be examined even if it fails, and before
        // --control is added, so they are exactly what the launcher passed.
        started.push_back(window);
        // An index and not a reference: another start during the co_await could make the vector
        // move its elements.
        const qsizetype index = started.size() - 1;
        auto task = ProcessPopOutLauncher::startForwardedProcess(
            fail ? controls.filePath("no-such-program") : QStringLiteral(VEXILO_POPOUT_WINDOW_STUB),
            arguments << "--control=" + window.control);
        QProcess* process = co_await std::move(task);
        started[index].process = process;
        co_return process;
    }

    // Opens a window and waits until it is tracked.
    void open(const QString& url, std::chrono::microseconds at = 0us)
    {
        runTask(launcher->open(channel(url), at));
        // Noted while the launcher exists, because the destructor needs the folder after the
        // launcher is gone.
        launcherPresenceFolder = launcher->presenceFolder();
    }

    // Adds a line and keeps the earlier ones: the stub counts the lines it has carried out, so
    // removing one would make it skip a new command.
    void command(qsizetype window, const QByteArray& line)
    {
        QFile existing(started[window].control);
        QByteArray text = existing.open(QIODevice::ReadOnly) ? existing.readAll() : QByteArray();
        // QSaveFile puts the new text in place in one step, so the stub, which reads every 10 ms,
        // sees either the old list or the new one.
        QSaveFile file(started[window].control);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text + line + '\n');
        ASSERT_TRUE(file.commit());
    }

    QString presenceFile(qsizetype window) const
    {
        return argumentValue(started[window].arguments, "--presence-file=");
    }

    // The window writes its presence for the given time; returns once it is on disk.
    void presence(qsizetype window, const QDateTime& time)
    {
        // The stub splits the line at spaces; the ISO form of the time contains none.
        command(window, "presence " + time.toString(Qt::ISODateWithMs).toUtf8());
        ASSERT_TRUE(spinUntil([&] {
            const auto read = PopOutPresence::read(presenceFile(window));
            // Comparing the time, and not just looking for a file, keeps an earlier presence from
            // ending the wait.
            return read && read->updatedAt == time;
        }, popOutLauncherWindowLimit));
    }

    void exitWindow(qsizetype window)
    {
        command(window, "exit 0");
        // Waits for the QProcess to be deleted and not merely for the program to end, so the
        // callers can check straight away what the launcher did about the exit.
        ASSERT_TRUE(spinUntil([&] { return !started[window].process; }, popOutLauncherWindowLimit));
    }

    // A fixed start; time passes only when a test changes this value.
    QDateTime now = QDateTime::fromString("2025-06-01T12:00:00Z", Qt::ISODate);
    QTemporaryDir controls;
    std::vector<Started> started;
    std::vector<Delayed> delayed;
    bool failNextStart = false;
    QString launcherPresenceFolder;
    std::unique_ptr<ProcessPopOutLauncher> launcher;
};

} // namespace

TEST_F(ProcessPopOutLauncherTest, StartsItsOwnProgramWithTheRequestAndAPlace)
{
    rememberAppLocale(AppLocale{"de", "", "AT"});
    // Nine windows, because the places repeat after eight: number n opens at 40 × (n mod 8 + 1) in
    // both directions. Number 7 is at 320,320 and number 8 back at 40,40, while the number in the
    // presence file simply goes on to 8.
    for (int i = 0; i < 9; ++i)
        open(QStringLiteral("http://h/%1.ts").arg(i), i == 0 ? 1500ms : 0us);
    ASSERT_EQ(started.size(), 9u);

    const QStringList& first = started[0].arguments;
    EXPECT_EQ(started[0].program, QCoreApplication::applicationFilePath());
    EXPECT_EQ(first.size(), 4);
    EXPECT_TRUE(first[0].startsWith("--pop-out="));
    EXPECT_EQ(first[1],
              "--presence-file=" + QDir::toNativeSeparators(launcher->presenceFolder() + "/window_0.json"));
    EXPECT_EQ(first[2], "--window-title=Canal");
    EXPECT_EQ(first[3], "--window-pos=40,40");
    EXPECT_EQ(argumentValue(started[1].arguments, "--window-pos="), "80,80");
    EXPECT_EQ(argumentValue(started[7].arguments, "--window-pos="), "320,320");
    EXPECT_EQ(argumentValue(started[8].arguments, "--window-pos="), "40,40");
    EXPECT_TRUE(presenceFile(8).endsWith("window_8.json"));
    // The launcher's path has to pass the check that a window makes on its own arguments.
    EXPECT_TRUE(PopOutRequest::presenceFileFromArgs(started[8].arguments));

    // The request is in a private folder of its own, readable by the window.
    const QString requestFile = argumentValue(first, "--pop-out=");
    const QFileInfo requestFolder(QFileInfo(requestFile).absolutePath());
    EXPECT_TRUE(requestFolder.fileName().startsWith("vexilotv_popout_"));
    EXPECT_EQ(requestFolder.absolutePath(), QDir::tempPath());
    EXPECT_EQ(QFile::permissions(requestFolder.filePath()) & 0x0777, 0x0700);
    EXPECT_EQ(QFile::permissions(requestFile) & 0x0777, 0x0600);
    EXPECT_EQ(QFile::permissions(launcher->presenceFolder()) & 0x0777, 0x0700);
    // Reads the request the way a window does, which also deletes its folder; the permissions
    // therefore had to be checked first. The stub never reads the request, so it is still there.
    const auto request = PopOutRequest::fromArgs(first);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->item->url(), "http://h/0.ts");
    EXPECT_EQ(request->start, 1500ms);
    EXPECT_EQ(request->locale, (AppLocale{"de", "", ""}));
    EXPECT_FALSE(requestFolder.exists());

    EXPECT_EQ(launcher->detachedUrls().size(), 9);
    EXPECT_TRUE(launcher->isPolling());
    // The remembered locale is shared by the process and would otherwise reach the requests of
    // later tests.
    forgetRememberedAppLocale();
}

TEST_F(ProcessPopOutLauncherTest, AFailedStartUsesUpANumberAndLeavesNoRequest)
{
    failNextStart = true;
    EXPECT_THROW(runTask(launcher->open(channel("http://h/1.ts"), 0us)), IoError);
    const QString requestFile = argumentValue(started[0].arguments, "--pop-out=");
    // No window will ever read this request, so the launcher has to delete it when the start
    // fails.
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(requestFile).absolutePath()));
    EXPECT_EQ(launcher->windowCount(), 0);
    EXPECT_TRUE(launcher->detachedUrls().isEmpty());
    EXPECT_FALSE(launcher->isPolling());

    open("http://h/1.ts");
    // The failed start was number 0, so this window gets number 1 and the second place, 80,80.
    EXPECT_TRUE(presenceFile(1).endsWith("window_1.json"));
    EXPECT_EQ(argumentValue(started[1].arguments, "--window-pos="), "80,80");
}

TEST_F(ProcessPopOutLauncherTest, AWindowNeverSeenIsDroppedThirtySecondsAfterItsLaunch)
{
    open("http://h/1.ts");
    QSignalSpy changes(launcher.get(), &PopOutLauncher::detachedUrlsChanged);
    // One millisecond below the limit: at 29,999 ms the window is kept, at exactly 30,000 it is
    // dropped.
    now = now.addMSecs(29'999);
    launcher->pollNow();
    EXPECT_EQ(launcher->windowCount(), 1);
    EXPECT_EQ(changes.count(), 0); // an unchanged set notifies nobody
    now = now.addMSecs(1);
    launcher->pollNow();
    EXPECT_EQ(launcher->windowCount(), 0);
    EXPECT_TRUE(launcher->detachedUrls().isEmpty());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(launcher->isPolling());
    // The hung window itself is left alone.
    EXPECT_EQ(started[0].process->state(), QProcess::Running);
}

TEST_F(ProcessPopOutLauncherTest, AStalePresenceIsGoneAtEightSeconds)
{
    open("http://h/1.ts");
    open("http://h/2.ts");
    presence(0, now);
    presence(1, now.addSecs(60)); // dated in the future: alive
    // The first presence is 7,999 ms old and still counts; one more millisecond makes it 8,000 and
    // stale. The second is dated 60 s ahead, so its age is negative and far from the limit.
    now = now.addMSecs(7'999);
    launcher->pollNow();
    EXPECT_EQ(launcher->windowCount(), 2);
    now = now.addMSecs(1);
    launcher->pollNow();
    EXPECT_EQ(launcher->detachedUrls(), QSet<QString>{"http://h/2.ts"});
    // Dropping a window also deletes its presence file, but leaves those of other windows alone.
    EXPECT_FALSE(QFileInfo::exists(presenceFile(0)));
    EXPECT_TRUE(QFileInfo::exists(presenceFile(1)));
}

TEST_F(ProcessPopOutLauncherTest, AWindowWhosePresenceVanishesAfterBeingSeenIsGone)
{
    open("http://h/1.ts");
    presence(0, now);
    // This round lets the launcher see the presence. Without it, the missing file would look like
    // a window that is still starting, which is given 30 seconds.
    launcher->pollNow();
    EXPECT_EQ(launcher->windowCount(), 1);
    QFile::remove(presenceFile(0));
    launcher->pollNow();
    EXPECT_EQ(launcher->windowCount(), 0);
}

TEST_F(ProcessPopOutLauncherTest, AnExitRemovesTheWindowAtOnce)
{
    open("http://h/1.ts");
    presence(0, now);
    QSignalSpy changes(launcher.get(), &PopOutLauncher::detachedUrlsChanged);
    // Neither the clock nor pollNow is used here, so the removal comes from the exit itself.
    exitWindow(0);
    EXPECT_EQ(launcher->windowCount(), 0);
    EXPECT_TRUE(launcher->detachedUrls().isEmpty());
    EXPECT_EQ(changes.count(), 1);
    EXPECT_FALSE(QFileInfo::exists(presenceFile(0)));
    EXPECT_FALSE(launcher->isPolling());
}

TEST_F(ProcessPopOutLauncherTest, TwoWindowsOnOneUrlPublishItOnceUntilBothAreGone)
{
    QSignalSpy changes(launcher.get(), &PopOutLauncher::detachedUrlsChanged);
    open("http://h/same.ts");
    open("http://h/same.ts");
    EXPECT_EQ(launcher->detachedUrlList(), QStringList{"http://h/same.ts"});
    // The signal follows the set of urls and not the number of windows: the second launch and the
    // first exit leave the set unchanged and are silent.
    EXPECT_EQ(changes.count(), 1);
    exitWindow(0);
    EXPECT_EQ(launcher->detachedUrlList(), QStringList{"http://h/same.ts"});
    EXPECT_EQ(changes.count(), 1);
    exitWindow(1);
    EXPECT_TRUE(launcher->detachedUrlList().isEmpty());
    EXPECT_EQ(changes.count(), 2);
}

TEST_F(ProcessPopOutLauncherTest, AfterDisposeAnExitStillCleansUpButTellsNobody)
{
    open("http://h/1.ts");
    presence(0, now);
    QSignalSpy changes(launcher.get(), &PopOutLauncher::detachedUrlsChanged);
    // Stops polling and signals, but the launcher goes on watching its processes, so the exit
    // below still removes the window and its file.
    launcher->dispose();
    EXPECT_FALSE(launcher->isPolling());
    exitWindow(0);
    EXPECT_EQ(launcher->windowCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(presenceFile(0)));
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(ProcessPopOutLauncherTest, TheRequestFolderGoesAfterThirtySeconds)
{
    open("http://h/1.ts");
    const QString folder = QFileInfo(argumentValue(started[0].arguments, "--pop-out=")).absolutePath();
    ASSERT_EQ(delayed.size(), 1u);
    EXPECT_EQ(delayed[0].delay, 30s);
    EXPECT_TRUE(QFileInfo::exists(folder));
    // The receiver has to be alive, since a real timer would not run the action without it.
    ASSERT_TRUE(delayed[0].context);
    // The test plays the part of the timer; the stub has not read the request, so the folder is
    // still there to be deleted.
    delayed[0].action();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(ProcessPopOutLauncherTest, WindowsOutliveTheLauncher)
{
    open("http://h/1.ts");
    // A QProcess kills its program when it is destroyed, so the launcher must not take its
    // processes down with it.
    launcher.reset();
    ASSERT_TRUE(started[0].process);
    EXPECT_EQ(started[0].process->state(), QProcess::Running);
    exitWindow(0); // ends, and is then deleted
}
