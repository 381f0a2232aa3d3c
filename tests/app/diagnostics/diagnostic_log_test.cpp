#include <gtest/gtest.h>

#include <QDateTime>
#include <QQuickWindow>

#include <sys/stat.h>

#include <csignal>
#include <cstdlib>

#include "app/diagnostics/diagnostic_log.h"
#include "app/diagnostics/frame_counter.h"
#include "tests/support/temp_dir.h"

namespace {

using std::chrono::system_clock;

// A local wall-clock time plus some microseconds, as the system clock would give it.
system_clock::time_point localTime(int y, int mo, int d, int h, int mi, int s, int ms, int us = 0)
{
    const QDateTime local(QDate(y, mo, d), QTime(h, mi, s, ms), Qt::LocalTime);
    return system_clock::time_point(std::chrono::milliseconds(local.toMSecsSinceEpoch())) +
           std::chrono::microseconds(us);
}

const system_clock::time_point fixedNow = localTime(2024, 3, 5, 7, 8, 9, 123, 456);
system_clock::time_point fixedClock()
{
    return fixedNow;
}

QByteArray expectedLine(const QString& text)
{
    return (formatDiagnosticTime(fixedNow) + u' ' + text + u'\n').toUtf8();
}

QString sessionText(const QString& label)
{
    return QStringLiteral("--- sesión nueva · versión ") + label + QStringLiteral(" · ") +
           operatingSystemVersion();
}

class DiagnosticLogTest : public TempDirTest {};

} // namespace

TEST(DiagnosticTime, LocalTimeWithMillisecondsAndOptionalMicroseconds)
{
    struct Case {
        system_clock::time_point time;
        const char* text;
    };
    const Case cases[] = {
        {localTime(2024, 3, 5, 7, 8, 9, 123), "2024-03-05T07:08:09.123"},
        {localTime(2024, 3, 5, 7, 8, 9, 123, 456), "2024-03-05T07:08:09.123456"},
        {localTime(2024, 3, 5, 7, 8, 9, 123, 7), "2024-03-05T07:08:09.123007"},
        {localTime(1999, 12, 31, 23, 59, 59, 0), "1999-12-31T23:59:59.000"},
        {localTime(2030, 11, 20, 0, 0, 0, 5, 990), "2030-11-20T00:00:00.005990"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatDiagnosticTime(c.time), QString::fromLatin1(c.text)) << c.text;
}

TEST_F(DiagnosticLogTest, SessionLineNamesVersionAndSystem)
{
    for (const QString& label : {QStringLiteral("1.4.0+12"), QString()}) {
        const QString folder = path(label.isEmpty() ? QStringLiteral("no-label") : QStringLiteral("a/b/c"));
        const DiagnosticLog log = DiagnosticLog::open(folder, label, fixedClock);
        ASSERT_TRUE(log.hasFile());
        log.flush();
        const QString expectedLabel = label.isEmpty() ? QStringLiteral("?") : label;
        QFile file(QDir(folder).filePath("diagnostico.log"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), expectedLine(sessionText(expectedLabel)));
    }
}

TEST_F(DiagnosticLogTest, RotatesOnlyAboveHalfAMebibyte)
{
    for (const qint64 size : {qint64(524288), qint64(524289)}) {
        const QString folder = QStringLiteral("size%1").arg(size);
        const QByteArray old(size, 'x');
        writeFile(folder + "/diagnostico.log", old);
        writeFile(folder + "/diagnostico.log.1", "older copy\n");

        ASSERT_TRUE(DiagnosticLog::open(path(folder), "2.0.0", fixedClock).hasFile());

        const QByteArray session = expectedLine(sessionText("2.0.0"));
        if (size == 524288) {
            EXPECT_EQ(readFile(folder + "/diagnostico.log"), old + session);
            EXPECT_EQ(readFile(folder + "/diagnostico.log.1"), "older copy\n");
        } else {
            EXPECT_EQ(readFile(folder + "/diagnostico.log"), session);
            EXPECT_EQ(readFile(folder + "/diagnostico.log.1"), old);
        }
    }
}

TEST_F(DiagnosticLogTest, AppendsLinesInOrderWithoutCredentials)
{
    const DiagnosticLog log = DiagnosticLog::open(path(), "1.0.0", fixedClock);
    log.write("ciclo de vida: resumed");
    log.write("ventana: error en http://user:secret@panel.example:8080/get.php?password=p");
    // a line break inside a link: the link's tail goes with it
    log.write("abrir http://panel.example/movie/user/sec\nret/7.mp4\nsiguiente");
    log.flush();
    // a second log on the same file (as after a restart) appends after the first
    DiagnosticLog::open(path(), "1.0.1", fixedClock).write("pantalla: 1920x1080");

    EXPECT_EQ(readFile("diagnostico.log"),
              expectedLine(sessionText("1.0.0")) + expectedLine("ciclo de vida: resumed") +
                  expectedLine("ventana: error en [enlace: panel.example]") +
                  expectedLine("abrir [enlace: panel.example]") + expectedLine(sessionText("1.0.1")) + expectedLine("pantalla: 1920x1080"));
}

TEST_F(DiagnosticLogTest, EveryLineStartsWithItsTime)
{
    const DiagnosticLog log = DiagnosticLog::open(path(), "1.0.0", fixedClock);
    log.write(QStringLiteral("error: uno\ndos\r\ntres\rcuatro\u2028cinco"));
    log.flush();
    const QByteArray text = readFile("diagnostico.log");
    EXPECT_EQ(text, expectedLine(sessionText("1.0.0")) +
                        expectedLine(QStringLiteral("error: uno\\ndos\\r\\ntres\\rcuatro\\u2028cinco")));
    for (const QByteArray& line : text.split('\n')) {
        if (!line.isEmpty()) {
            EXPECT_TRUE(line.startsWith(formatDiagnosticTime(fixedNow).toUtf8())) << line.toStdString();
        }
    }
}

// Writing only queues: what is queued reaches the file when the last copy of the log goes (the
// end of the program) and when the process dies of a fatal signal.
TEST_F(DiagnosticLogTest, QueuedLinesReachTheFileAtTheEndAndOnAFatalSignal)
{
    constexpr int lines = 3000;
    const auto expected = [](const QString& label) {
        QByteArray all = expectedLine(sessionText(label));
        for (int i = 0; i < lines; ++i) all += expectedLine(QStringLiteral("línea %1").arg(i));
        return all;
    };
    {
        DiagnosticLog log = DiagnosticLog::open(path("ended"), "1.0.0", fixedClock);
        const DiagnosticLog copy = log;
        for (int i = 0; i < lines; ++i) log.write(QStringLiteral("línea %1").arg(i));
        log = DiagnosticLog();
    }
    EXPECT_EQ(readFile("ended/diagnostico.log"), expected("1.0.0"));

    // Forked, so the child writes into this test's folder.
    GTEST_FLAG_SET(death_test_style, "fast");
    const QString crashed = path("crashed");
    EXPECT_EXIT(
        {
            const DiagnosticLog log = DiagnosticLog::open(crashed, "1.0.1", fixedClock);
            for (int i = 0; i < lines; ++i) log.write(QStringLiteral("línea %1").arg(i));
            std::abort();
        },
        testing::KilledBySignal(SIGABRT), "");
    EXPECT_EQ(readFile("crashed/diagnostico.log"), expected("1.0.1"));
}

TEST_F(DiagnosticLogTest, LogsOfOlderVersionsAreNarrowedToTheirOwner)
{
    writeFile("diagnostico.log", "old\n");
    writeFile("diagnostico.log.1", "older\n");
    for (const char* name : {"diagnostico.log", "diagnostico.log.1"})
        ASSERT_EQ(::chmod(QFile::encodeName(path(name)).constData(), 0644), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(path()).constData(), 0755), 0);
    ASSERT_TRUE(DiagnosticLog::open(path(), "1.0.0", fixedClock).hasFile());
    EXPECT_EQ(pathsNotPrivate(path()), QStringList());
}

TEST_F(DiagnosticLogTest, LogThatCannotOpenWritesNothing)
{
    writeFile("blocker", "a file where the folder should be");
    testing::internal::CaptureStderr();
    const DiagnosticLog log = DiagnosticLog::open(path("blocker/logs"), "1.0.0", fixedClock);
    const std::string console = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(log.hasFile());
    EXPECT_NE(console.find("[Vexilo] Sin registro de diagnóstico: "), std::string::npos) << console;
    log.write("lost");
    DiagnosticLog().write("lost too");
    EXPECT_EQ(QDir(path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList{"blocker"});
}

TEST_F(DiagnosticLogTest, OpeningStartsTheProcessFrameCount)
{
    ASSERT_TRUE(DiagnosticLog::open(path(), "1.0.0", fixedClock).hasFile());
    QQuickWindow window;
    window.show();
    const quint64 before = frameCounter().count();
    emit window.frameSwapped();
    EXPECT_GE(frameCounter().count(), before + 1);
}

TEST(FrameCounting, CountsEveryFrameOfEveryShownQuickWindowOnce)
{
    FrameCounter counter;
    QuickFrameSource source(counter);
    QQuickWindow early;
    source.attach(&early);
    source.attach(&early);
    emit early.frameSwapped();
    EXPECT_EQ(counter.count(), 1u);

    source.watchApplication();
    QQuickWindow later;
    emit later.frameSwapped();
    EXPECT_EQ(counter.count(), 1u) << "not shown yet";
    later.show();
    const quint64 afterShow = counter.count(); // the offscreen platform may draw frames of its own
    emit later.frameSwapped();
    emit early.frameSwapped();
    EXPECT_GE(counter.count(), afterShow + 2);
}
