/*
 * Decides from two environment variables whether the calling test is skipped, hands over to a
 * child process or takes the pictures itself. here() has to come before the function that camera()
 * returns is used, because it creates the folder the images are saved into.
 */
#include "tests/support/screenshot_run.h"

#include <QDir>
#include <QImage>
#include <gtest/gtest.h>

#include <cstdio>

#include "tests/support/program_screenshot.h"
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
    // GTEST_SKIP returns from the enclosing void function only, so it sits in its own method and
    // here() still has to return false to stop the test.
    GTEST_SKIP() << "set " << folderVariable_.constData() << " to an output folder";
}

void ScreenshotRun::runChild() const
{
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    rerunTestUnderXvfb(childVariable_.constData(),
                       QStringLiteral("%1.%2").arg(QLatin1String(test->test_suite_name()), QLatin1String(test->name())),
                       true, screen_, limit_);
}

ScreenshotRun::Shoot ScreenshotRun::camera(QmlWindow& view, std::chrono::milliseconds wait) const
{
    // The window is captured by reference and must outlive the returned function, while the folder
    // is copied. A failed ASSERT_FALSE leaves only this lambda, so the test goes on to its next
    // picture.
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
