// The main window on a real X server (Xvfb, OpenGL through Mesa): the test starts its own
// server and runs itself again inside it, where the window is shown and saved as screenshots.
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "app/app/app_controller.h"
#include "app/player/player_preferences.h"
#include "main_window_fixture.h"

namespace {

constexpr const char* childMarker = "VEXILO_UNDER_XVFB";

bool insideXvfb()
{
    return qEnvironmentVariableIsSet(childMarker);
}

// Runs this test again in a fresh process on a private X server; the process's output is
// given on failure.
void runUnderXvfb(const QString& testName)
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
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(xvfbRun,
                {QStringLiteral("--auto-servernum"), QStringLiteral("--server-args=-screen 0 1600x1000x24"),
                 QCoreApplication::applicationFilePath(), QStringLiteral("--gtest_filter=") + testName});
    ASSERT_TRUE(child.waitForStarted(10000));
    const bool finished = child.waitForFinished(150000);
    const QByteArray output = child.readAll();
    ASSERT_TRUE(finished) << output.toStdString();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
}

class MainWindowUnderX : public MainWindowWithListTest {
protected:
    // Closes the program, stores a playlist with its snapshot and starts it again.
    void restartWithPlaylist(int entries)
    {
        program.reset();
        l10n.reset();
        engine.reset();
        storeSourceWithSnapshot(entries);
        ASSERT_TRUE(start());
    }

    // Saves the window as it is on screen.
    void saveScreenshot(const QString& name)
    {
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(VEXILO_SCREENSHOT_DIR)));
        QTest::qWait(300);
        const QImage image = window()->grabWindow();
        ASSERT_FALSE(image.isNull());
        const QString file =
            QDir(QStringLiteral(VEXILO_SCREENSHOT_DIR)).filePath(name + QStringLiteral(".png"));
        EXPECT_TRUE(image.save(file, "PNG")) << file.toStdString();
    }
};

} // namespace

TEST_F(MainWindowUnderX, TheWindowShowsTheWelcomeScreenThenTheHomeScreen)
{
    if (!insideXvfb()) {
        runUnderXvfb(QStringLiteral("MainWindowUnderX.TheWindowShowsTheWelcomeScreenThenTheHomeScreen"));
        return;
    }
    ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    ASSERT_TRUE(start());
    EXPECT_EQ(window()->title(), QStringLiteral("Vexilon"));
    EXPECT_TRUE(program->rootView()->hasCustomFrame());
    EXPECT_NE(find(QStringLiteral("welcome-screen")), nullptr);
    EXPECT_NE(find(QStringLiteral("app-title-bar")), nullptr);
    saveScreenshot(QStringLiteral("main-welcome"));
    window()->resize(860, 900);
    saveScreenshot(QStringLiteral("main-welcome-narrow"));
    runTask(services().preferences->setAppLocale(AppLocale::fromTag(u"ar")));
    saveScreenshot(QStringLiteral("main-welcome-arabic-narrow"));
    window()->resize(1280, 760);
    saveScreenshot(QStringLiteral("main-welcome-arabic"));

    restartWithPlaylist(1200);
    EXPECT_NE(find(QStringLiteral("home-placeholder")), nullptr);
    EXPECT_TRUE(spinUntil([&] { return find(QStringLiteral("welcome-screen")) == nullptr; }));
    EXPECT_TRUE(spinUntil([&] { return services().controller->phase() == PlaylistPhase::loaded; }));
    saveScreenshot(QStringLiteral("main-home"));
}
