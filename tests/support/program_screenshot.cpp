/*
 * Takes pictures of a window for people to look at, and gives a test the real X display it needs
 * for that. The test starts itself again inside xvfb-run; the child process then calls the
 * screenshot helpers, which build on each other: languages, then widths, then one PNG. The paths
 * they print reach the parent through the child's output.
 */
#include "tests/support/program_screenshot.h"

#include "tests/support/run_task.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>

// The test must look for the marker and do its real work when it is set, or each child would start
// another. An ASSERT here only returns from this function, so the caller goes on after it.
void rerunTestUnderXvfb(const char* childMarker, const QString& testName, bool echoOutput, QSize screen,
                        std::chrono::milliseconds limit)
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    ASSERT_FALSE(xvfbRun.isEmpty()) << "xvfb-run is missing (Debian package xvfb)";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childMarker), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
    // Shader caches of Qt and Mesa are not the program's files: kept out of its folders.
    environment.insert(QStringLiteral("QT_DISABLE_SHADER_DISK_CACHE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("MESA_SHADER_CACHE_DISABLE"), QStringLiteral("true"));
    QProcess child;
    child.setProcessEnvironment(environment);
    // Merged, so that readAll() below also returns what the child wrote to standard error.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(xvfbRun,
                {QStringLiteral("--auto-servernum"),
                 QStringLiteral("--server-args=-screen 0 %1x%2x24").arg(screen.width()).arg(screen.height()),
                 QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + testName});
    ASSERT_TRUE(child.waitForStarted(10000));
    const bool finished = child.waitForFinished(int(limit.count()));
    const QByteArray output = child.readAll();
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    if (echoOutput) std::printf("%s", output.constData());
}

void saveWindowScreenshot(QQuickWindow* window, const QString& folder, const QString& name)
{
    // The wait runs the event loop, so animations advance during it.
    QTest::qWait(400);
    const QImage image = window->grabWindow();
    ASSERT_FALSE(image.isNull());
    const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
    EXPECT_TRUE(image.save(file, "PNG")) << file.toStdString();
    std::printf("%s\n", qPrintable(file));
}

void saveWindowScreenshotsWideAndNarrow(QQuickWindow* window, const QString& folder, const QString& name)
{
    for (const int width : {1280, 700}) {
        window->resize(width, 800);
        // The new size may arrive only with a later event, hence the wait before grabbing.
        spinUntil([&] { return window->width() == width; });
        saveWindowScreenshot(window, folder, name + (width == 1280 ? QStringLiteral("-wide") : QStringLiteral("-narrow")));
    }
    window->resize(1280, 800);
}

void saveWindowScreenshotsInBothLanguages(QQuickWindow* window, const QString& folder, const QString& name,
                                          const std::function<void(const QString& tag)>& setLanguage)
{
    // For the name "home" this gives home-wide, home-narrow, home-arabic-wide and
    // home-arabic-narrow; the program is left in Arabic.
    for (const QString& tag : {QStringLiteral("en"), QStringLiteral("ar")}) {
        setLanguage(tag);
        saveWindowScreenshotsWideAndNarrow(window, folder, tag == QLatin1String("ar") ? name + QStringLiteral("-arabic") : name);
    }
}
