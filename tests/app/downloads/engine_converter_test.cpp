/*
 * Checks EngineConverter against real ConversionEngine objects: one installed from a local release
 * server and one that uses the ffmpeg found on the system. The first test installs a build, alters
 * it on disk and expects the converter to refuse it without starting it; a marker file written by
 * the build tells whether it ran. The second converts a real clip and is skipped where there is no
 * system converter.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>

#include "app/downloads/conversion_engine.h"
#include "app/downloads/engine_converter.h"
#include "tests/support/engine_release_server.h"
#include "tests/support/media_clips.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;

class EngineConverterTest : public TempDirTest {};

TEST_F(EngineConverterTest, AChangedInstallIsNeverRun)
{
    EngineReleaseServer releases;
    const QString marker = path("ran");
    releases.publish(EngineReleaseServer::build(marker));
    const ConversionEngineSettings settings = releases.settings(path("support/engine"));
    // Neither a cancel token nor a progress callback is given; the install works without them.
    runTask(ConversionEngine(settings).install(nullptr, {}), 30s);
    ASSERT_TRUE(QFile::exists(marker)) << "the install asks the build for its licence";

    // Same length, other bytes: the record no longer describes the file.
    const QString executable = path("support/engine/ffmpeg-7.1.exe");
    QByteArray changed = readFile("support/engine/ffmpeg-7.1.exe");
    // "7.1" and "6.6" have the same length, so the file's size still matches the record and only
    // its content gives the change away.
    changed.replace("7.1", "6.6");
    writeFile("support/engine/ffmpeg-7.1.exe", changed);
    // Keeps the changed file executable, so that a missing permission cannot be the reason it does
    // not run.
    QFile(executable).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The install itself created the marker; from here on, its presence would mean that the
    // changed build was started.
    QFile::remove(marker);
    writeFile("movie.mkv", "not really a film");

    // A new engine object on the same folder knows only what the install left on disk.
    EngineConverter converter(std::make_shared<ConversionEngine>(settings));
    const ConvertOutcome outcome =
        runTask(converter.convert(path("movie.mkv"), path("movie.mkv.convirtiendo"), {}, nullptr), 30s);
    EXPECT_EQ(outcome.state, ConversionState::engineMissing);
    EXPECT_EQ(outcome.detail, std::nullopt);
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_FALSE(exists("movie.mkv.convirtiendo"));

    // No engine at all.
    EXPECT_EQ(runTask(EngineConverter(nullptr).convert(path("movie.mkv"), path("o"))).state,
              ConversionState::engineMissing);
}

TEST_F(EngineConverterTest, TheSystemConverterRemuxesADownload)
{
    ConversionEngineSettings system;
    system.folder = path("support/engine");
    system.origin = QUrl();
    // Both questions matter: the settings must lead to the system's converter, and one must be
    // there.
    if (!ConversionEngine(system).usesSystemConverter() || !runTask(ConversionEngine(system).isInstalled()))
        GTEST_SKIP() << "no ffmpeg on the PATH";
    const QString input = path("film.mkv");
    ASSERT_TRUE(QFile::copy(MediaClips::mp4(), input));
    QList<double> progress;
    // The EngineConverter is a temporary that is gone after this statement, so the returned
    // function has to keep the engine alive by itself.
    const DownloadConverter convert = EngineConverter(std::make_shared<ConversionEngine>(system)).downloadConverter();
    const ConvertOutcome outcome = runTask(
        convert(input, input + ".convirtiendo", [&](double f) { progress.append(f); }, nullptr), 120s);
    EXPECT_EQ(outcome.state, ConversionState::copied);
    EXPECT_TRUE(exists("film.mkv.convirtiendo"));
    // For an empty list value(-1) gives 0.0, so a conversion that reported nothing fails here
    // without reading out of bounds.
    EXPECT_EQ(progress.value(progress.size() - 1), 1.0);
}
