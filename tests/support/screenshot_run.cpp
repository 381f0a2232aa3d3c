#include "tests/support/screenshot_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/qml_window.h"

ScreenshotRun::ScreenshotRun(const char* folderVariable, QSize screen, std::chrono::milliseconds limit)
    : folderVariable_(folderVariable), childVariable_(folderVariable_ + "_UNDER_XVFB"), screen_(screen),
      limit_(limit), folder_(qEnvironmentVariable(folderVariable))
{
}

bool ScreenshotRun::here()
{
    if (folder_.isEmpty()) {
        skip();
        return false;
    }
    if (!qEnvironmentVariableIsSet(childVariable_.constData())) {
        runChild();
        return false;
    }
    if (!QDir().mkpath(folder_)) {
        ADD_FAILURE() << "cannot make " << folder_.toStdString();
        return false;
    }
    return true;
}

void ScreenshotRun::skip() const
{
    GTEST_SKIP() << "set " << folderVariable_.constData() << " to an output folder";
}

void ScreenshotRun::runChild() const
{
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    ASSERT_FALSE(xvfbRun.isEmpty()) << "xvfb-run is missing (Debian package xvfb)";
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(childVariable_), QStringLiteral("1"));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("QT_QUICK_BACKEND"));
    environment.insert(QStringLiteral("QT_DISABLE_SHADER_DISK_CACHE"), QStringLiteral("1"));
    environment.insert(QStringLiteral("MESA_SHADER_CACHE_DISABLE"), QStringLiteral("true"));
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(
        xvfbRun,
        {QStringLiteral("--auto-servernum"),
         QStringLiteral("--server-args=-screen 0 %1x%2x24").arg(screen_.width()).arg(screen_.height()),
         QCoreApplication::applicationFilePath(),
         QStringLiteral("--gtest_filter=%1.%2")
             .arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name()))});
    ASSERT_TRUE(child.waitForStarted(10000));
    ASSERT_TRUE(child.waitForFinished(int(limit_.count())));
    EXPECT_EQ(child.exitCode(), 0);
}

ScreenshotRun::Shoot ScreenshotRun::camera(QmlWindow& view, std::chrono::milliseconds wait) const
{
    return [&view, wait, folder = folder_](const QString& name, QSize size) {
        view.window()->resize(size);
        QTest::qWait(int(wait.count()));
        view.settle();
        const QImage image = view.window()->grabWindow();
        ASSERT_FALSE(image.isNull());
        const QString file = QDir(folder).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(image.save(file, "PNG")) << file.toStdString();
        std::printf("%s\n", qPrintable(file));
    };
}
