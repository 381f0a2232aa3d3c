/*
 * Starts the program with ffmpeg reachable and again with an empty search path, and checks what
 * the download controller and its conversion engine then report. Both cases expect notPublished
 * where a converter would have to come from a service. The first skips its remaining checks when
 * the engine does not use the system's converter.
 */
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "app/downloads/conversion_engine.h"
#include "app/downloads/download_controller.h"
#include "main_window_fixture.h"

// A build without the maker's service converts with the system's ffmpeg: the running program's
// downloads see it installed when it is on the PATH, and no converter is ever fetched.
TEST_F(MainWindowTest, TheSystemConverterIsTheProgramsEngine)
{
    const QString ffmpeg = QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
    ASSERT_FALSE(ffmpeg.isEmpty()) << "the ffmpeg package is a dependency";
    ASSERT_TRUE(start());
    ConversionEngine& engine = *services().conversion;
    EXPECT_EQ(engine.folder(), QDir(services().supportDirectory).filePath(QStringLiteral("engine")));
    if (!engine.usesSystemConverter()) GTEST_SKIP() << "this build names a service host";

    DownloadController& downloads = *services().downloads;
    EXPECT_EQ(&downloads.engine(), &engine);
    runTask(downloads.refreshEngine());
    EXPECT_TRUE(downloads.engineInstalled());
    EXPECT_FALSE(downloads.engineRemovable());
    const auto runner = runTask(engine.runner());
    ASSERT_TRUE(runner);
    // Canonical paths are compared because either one may be a symbolic link to the same program.
    EXPECT_EQ(QFileInfo(runner->path()).canonicalFilePath(), QFileInfo(ffmpeg).canonicalFilePath());
    try {
        runTask(downloads.peekEngineRelease());
        // Reached only when the call returns, so a lookup that does not throw fails the test.
        ADD_FAILURE() << "a release without a service";
    } catch (const EngineException& error) {
        EXPECT_EQ(error.problem(), EngineProblem::notPublished);
    }
    EXPECT_FALSE(QFileInfo::exists(engine.folder()));
}

TEST_F(MainWindowTest, WithoutFfmpegOnThePathNoConverterIsInstalled)
{
    ConversionEngineSettings hidden;
    // Set before start(), so that the engine is made with this search path.
    hidden.systemSearchPath = {};
    options.converter = hidden;
    ASSERT_TRUE(start());
    DownloadController& downloads = *services().downloads;
    runTask(downloads.refreshEngine());
    EXPECT_FALSE(downloads.engineInstalled());
    EXPECT_EQ(runTask(services().conversion->runner()), std::nullopt);
    EXPECT_EQ(runTask(downloads.installEngine()), EngineProblem::notPublished);
    EXPECT_FALSE(downloads.engineInstalled());
}
