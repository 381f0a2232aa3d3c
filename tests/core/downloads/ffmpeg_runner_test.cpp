/*
 * Runs the converter as a real process and checks what the runner makes of its output, exit and
 * lifetime. Probing and capability queries use the ffmpeg installed on the system, while rare
 * behaviour such as hanging, dying by a signal or flooding the error stream is played by small
 * shell scripts in the test's temporary folder. In each case runTask carries the asynchronous call
 * to its result or exception, with a time limit where the run may be slow or hang.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include "core/downloads/ffmpeg_runner.h"
#include "tests/support/media_clips.h"
#include "tests/support/run_task.h"
#include "tests/support/temp_dir.h"

using namespace std::chrono_literals;

namespace {

// The scripts are written below the temporary folder of the base class, so the tests do not share
// files with each other.
class FfmpegRunnerTest : public TempDirTest {
protected:
    // A shell script posing as the converter.
    QString script(const QString& name, const QByteArray& body)
    {
        const QString file = writeFile(name, "#!/bin/sh\n" + body);
        // A newly written file is not executable, and without the owner's execute bit the system
        // would refuse to start it.
        QFile(file).setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return file;
    }

    // Gives an absolute path, which the runner insists on, or an empty string when ffmpeg is not
    // on the PATH; callers must check for that first.
    static QString systemFfmpeg() { return QStandardPaths::findExecutable(QStringLiteral("ffmpeg")); }
};

} // namespace

TEST_F(FfmpegRunnerTest, ProbesRealClipsWithTheSystemConverter)
{
    const QString ffmpeg = systemFfmpeg();
    ASSERT_FALSE(ffmpeg.isEmpty()) << "the ffmpeg package is a dependency";
    const FfmpegRunner runner(ffmpeg);

    const auto mp4 = runTask(runner.probe(MediaClips::mp4()), 60s);
    ASSERT_TRUE(mp4);
    EXPECT_TRUE(mp4->isMp4Container());
    EXPECT_EQ(mp4->videoCodec, "h264");
    EXPECT_EQ(mp4->pixelFormat, "yuv420p");
    EXPECT_EQ(mp4->height, 120);
    EXPECT_EQ(mp4->audio, QList<ProbedAudio>{{"aac"}});
    ASSERT_TRUE(mp4->durationMs);
    // Containers and audio frames do not end exactly on the second, so anything from 4.9 to 5.1
    // seconds is accepted.
    EXPECT_NEAR(double(*mp4->durationMs), 5000.0, 100.0);

    const auto mkv = runTask(runner.probe(MediaClips::mkvWithTracks()), 60s);
    ASSERT_TRUE(mkv);
    // ffmpeg names this one format with a list, "matroska,webm", which is split at the comma.
    EXPECT_EQ(mkv->containers, (QStringList{"matroska", "webm"}));
    EXPECT_EQ(mkv->audio.size(), 2);
    EXPECT_EQ(mkv->subtitles, (QList<ProbedSubtitle>{{"subrip"}, {"subrip"}}));

    const auto ts = runTask(runner.probe(MediaClips::mpegTs()), 60s);
    ASSERT_TRUE(ts);
    EXPECT_EQ(ts->containers, QStringList{"mpegts"});
    EXPECT_EQ(ts->videoCodec, "h264");

    // The cover is a video stream too; the picture's own stream is the one described.
    const auto covered = runTask(runner.probe(MediaClips::mp4WithCover()), 60s);
    ASSERT_TRUE(covered);
    EXPECT_EQ(covered->videoCodec, "h264");
    EXPECT_EQ(covered->height, 120);

    // Not a media file at all.
    EXPECT_EQ(runTask(runner.probe(writeFile("notes.mp4", "just text")), 60s), std::nullopt);

    // Debian's build is configured with --enable-gpl: never taken for an LGPL build.
    EXPECT_FALSE(runTask(runner.isLgpl(), 60s));
    // The mpeg4 encoder is part of ffmpeg itself and needs no outside library, so it can be
    // expected without knowing how the build was configured.
    EXPECT_TRUE(runTask(runner.videoEncoders(), 60s).contains("mpeg4"));
}

TEST_F(FfmpegRunnerTest, AFileNamedLikeAnOptionInAFolderWithAColonIsOnlyRead)
{
    const QString ffmpeg = systemFfmpeg();
    ASSERT_FALSE(ffmpeg.isEmpty());
    const QByteArray clip = MediaClips::readAll(MediaClips::mp4());
    // Passed on as it is, the name -y would be taken for the option to overwrite, and the folder's
    // colon could make the start of the path look like a protocol.
    const QString file = writeFile("http:a/-y", clip);
    ASSERT_FALSE(file.isEmpty());
    const QString relative = QDir::current().relativeFilePath(file);

    const auto probe = runTask(FfmpegRunner(ffmpeg).probe(relative), 60s);
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->videoCodec, "h264");
    // The bytes must be unchanged, which shows that the clip was used as input and never written
    // to.
    EXPECT_EQ(readFile("http:a/-y"), clip);
    // The argument is made absolute behind an explicit file: prefix, so it can begin neither with
    // a dash nor with a protocol taken from the folder's name.
    EXPECT_TRUE(ffmpegFileArgument(relative).startsWith("file:/"));
    EXPECT_TRUE(ffmpegFileArgument(relative).endsWith("/http:a/-y"));
}

TEST_F(FfmpegRunnerTest, ReadsLatin1OutputAndReportsProgress)
{
    // The octal 351 is the Latin-1 byte for an accented e, which is not valid UTF-8 at that place.
    // The exit code of 3 matters as well: ffmpeg fails when it is given an input and no output, so
    // a probe must read the text in spite of such a code.
    const QString fake =
        script("ffmpeg-latin1",
               "printf 'Input #0, matroska,webm, from x:\\n  Metadata:\\n    title  : Pel\\351cula\\n"
               "  Stream #0:0: Video: h264, yuv420p, 160x120\\n' >&2\n"
               "printf 'out_time_us=250000\\nout_time_us=N/A\\nprogress=continue\\n"
               "out_time_us=9000000\\n'\n"
               "exit 3\n");
    const FfmpegRunner runner(fake);
    const auto probe = runTask(runner.probe(path("film.mkv")));
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->videoCodec, "h264");

    QList<double> fractions;
    const FfmpegResult result = runTask(runner.run(
        {"-progress", "pipe:1"}, 1000, [&](double f) { fractions.append(f); }, nullptr));
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_TRUE(result.errorText.contains(QStringLiteral("Pel\uFFFDcula"))) << result.errorText.toStdString();
    // Times are in microseconds and the expected length in milliseconds: 250000 us is 250 of 1000
    // ms, so 0.25. The N/A line reports nothing, and 9000000 us would be 9.0 but is held at 1.0.
    EXPECT_EQ(fractions, (QList<double>{0.25, 1.0}));

    // Without an expected duration nothing is reported.
    fractions.clear();
    runTask(runner.run(
        {}, std::nullopt, [&](double f) { fractions.append(f); }, nullptr));
    EXPECT_TRUE(fractions.isEmpty());
}

TEST_F(FfmpegRunnerTest, CancelledRunsEndAndHungQueriesAreKilled)
{
    // Reads its input: the null device ends it at once.
    const QString reader = script("ffmpeg-reader", "cat\nexit 0\n");
    EXPECT_EQ(runTask(FfmpegRunner(reader).run({}, std::nullopt, {}, nullptr)).exitCode, 0);

    // Sleeps far longer than the 20 seconds the tests wait, so they can pass only if the process
    // is really ended early.
    const QString sleeper = script("ffmpeg-sleeper", "sleep 60\n");
    // Cancelled before the run: started and killed at once.
    auto early = std::make_shared<ConvertAbort>();
    early->cancel();
    EXPECT_NE(runTask(FfmpegRunner(sleeper).run({}, std::nullopt, {}, early), 20s).exitCode, 0);

    // Cancelled while it runs.
    auto late = std::make_shared<ConvertAbort>();
    // The timer holds its own share of the abort object, so the object is still there when the
    // timer fires during the run.
    QTimer::singleShot(200, [late] { late->cancel(); });
    EXPECT_NE(runTask(FfmpegRunner(sleeper).run({}, std::nullopt, {}, late), 20s).exitCode, 0);

    // A query that never answers is killed after its limit.
    FfmpegRunner::Limits limits;
    limits.query = 300ms;
    EXPECT_THROW(runTask(FfmpegRunner(sleeper, limits).versionText(), 20s), FfmpegError);

    // A program that cannot start, or a relative path.
    EXPECT_THROW(runTask(FfmpegRunner(path("missing")).versionText()), FfmpegError);
    // A bare name is refused and not looked up on the PATH, where an ffmpeg does exist.
    EXPECT_THROW(runTask(FfmpegRunner("ffmpeg").versionText()), FfmpegError);
}

// A converter ended by a signal is told apart from one that failed; what it writes is the
// user's own from the start, as the downloads are.
TEST_F(FfmpegRunnerTest, AKilledConverterIsToldApartAndItsFilesAreOwnerOnly)
{
    // The shell sends signal 9 to itself; it cannot be caught, so the process ends without an exit
    // code of its own.
    const QString killed = script("ffmpeg-killed", "kill -9 $$\n");
    const FfmpegResult result = runTask(FfmpegRunner(killed).run({}, std::nullopt, {}, nullptr));
    EXPECT_TRUE(result.stopped);
    // A probe reports this as an exception and not as an empty result, which would mean that the
    // file is not media.
    EXPECT_THROW(runTask(FfmpegRunner(killed).probe(path("film.mkv"))), ConverterStopped);
    const QString failing = script("ffmpeg-failing", "exit 1\n");
    EXPECT_FALSE(runTask(FfmpegRunner(failing).run({}, std::nullopt, {}, nullptr)).stopped);

    // The first argument handed to run arrives as $1, so the script creates the output file
    // itself, with whatever permissions the runner's process setup leaves it.
    const QString writer = script("ffmpeg-writer", "echo part > \"$1\"\n");
    const QString output = path("film.mkv.convirtiendo");
    runTask(FfmpegRunner(writer).run({output}, std::nullopt, {}, nullptr));
    ASSERT_TRUE(QFile::exists(output));
    // Qt reports the owner's rights under both Owner and User, so both are masked out. What is
    // left would be a right for the group or others, or to execute, and there must be none.
    EXPECT_EQ(QFile::permissions(output) & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser),
              QFile::Permissions());
}

TEST_F(FfmpegRunnerTest, KeepsOnlyTheStartAndEndOfALongErrorStream)
{
    // About 3 MB without a line break between two short lines, so the limit has to work on size
    // and cannot count on lines.
    const QString noisy = script("ffmpeg-noisy", "printf 'first line\\n' >&2\n"
                                                 "head -c 3000000 /dev/zero | tr '\\000' x >&2\n"
                                                 "printf '\\nlast line\\n' >&2\n");
    FfmpegRunner::Limits limits;
    limits.errorHead = 4096;
    limits.errorTail = 4096;
    const FfmpegResult result = runTask(FfmpegRunner(noisy, limits).run({}, std::nullopt, {}, nullptr), 30s);
    // Head and tail keep 4096 each, 8192 together, which leaves 8 characters for anything placed
    // between them.
    EXPECT_LE(result.errorText.size(), 8200);
    EXPECT_TRUE(result.errorText.startsWith("first line"));
    EXPECT_TRUE(result.errorText.endsWith("last line\n"));
}
