/*
 * Runs the real converter on short clips and checks the files that come out. The clips are built
 * by ffmpeg on first use and shared by the tests, while each test has its own directory and
 * runner. convert() copies a clip into that directory and passes it to convertToMp4;
 * checkedOutput() then probes the pair of paths that convert() left in the fixture, so it has to
 * be called after it. Without ffmpeg on the machine the tests are skipped.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "core/downloads/mp4_conversion.h"
#include "tests/support/run_task.h"

using namespace std::chrono_literals;

namespace {

QByteArray mp4ClipBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString mp4ConversionFfmpeg()
{
    return QStandardPaths::findExecutable(QStringLiteral("ffmpeg"));
}

// Clips made once per test program with the distribution's ffmpeg: 8 s of 160x120 video
// unless said otherwise.
class Mp4ConversionClips {
public:
    // The clips are made on the first call, so the caller must first know that ffmpeg exists.
    // Later calls return the same object, even when making a clip failed.
    static Mp4ConversionClips& get()
    {
        static Mp4ConversionClips clips;
        return clips;
    }
    QString path(const QString& name) const { return dir_.filePath(name); }
    bool ok() const { return ok_; }

private:
    Mp4ConversionClips()
    {
        const QStringList video = {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25"};
        const QStringList sine = {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=48000"};
        QFile srt(path("t.srt"));
        ok_ = srt.open(QIODevice::WriteOnly) && srt.write("1\n00:00:00,500 --> 00:00:02,000\nHola\n\n") > 0;
        srt.close();
        // One display set of a picture (PGS) subtitle: an end segment is all the probe needs.
        QFile sup(path("p.sup"));
        // The length is given because the bytes hold zeros, at which a plain literal would be cut:
        // 2 letters, 8 zeros, 1 byte and 2 zeros make 13.
        ok_ = ok_ && sup.open(QIODevice::WriteOnly) &&
              sup.write(QByteArray("PG\0\0\0\0\0\0\0\0\x80\0\0", 13)) == 13;
        sup.close();
        // The order matters: h264.mp4 is the source of h264.mkv, ac3.mkv and subs.mkv, and &&
        // stops at the first clip that fails. Copying its streams gives h264.mkv the same video
        // and sound in another container, and ac3.mkv gets one AAC and one AC-3 track. minute.avi
        // is longer and larger, which leaves time for a cancellation to arrive while it is being
        // converted.
        ok_ = ok_ &&
              make(video + sine + QStringList{"-t", "8", "-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt",
                                              "yuv420p", "-g", "25", "-c:a", "aac", path("h264.mp4")}) &&
              make({"-i", path("h264.mp4"), "-c", "copy", path("h264.mkv")}) &&
              make({"-i", path("h264.mp4"), "-f", "lavfi", "-i", "sine=frequency=220:sample_rate=48000:duration=8",
                    "-map", "0:v", "-map", "0:a", "-map", "1:a", "-c:v", "copy", "-c:a:0", "copy", "-c:a:1", "ac3",
                    path("ac3.mkv")}) &&
              make(video + sine + QStringList{"-t", "8", "-c:v", "mpeg4", "-c:a", "ac3", path("mpeg4.avi")}) &&
              make(sine + QStringList{"-t", "8", "-c:a", "aac", path("audio.m4a")}) &&
              make({"-i", path("h264.mp4"), "-i", path("t.srt"), "-f", "sup", "-i", path("p.sup"), "-map", "0",
                    "-map", "1", "-map", "2", "-c:v", "copy", "-c:a", "copy", "-c:s:0", "srt", "-c:s:1", "copy",
                    path("subs.mkv")}) &&
              make({"-f", "lavfi", "-i", "testsrc=size=320x240:rate=25", "-t", "60", "-c:v", "mpeg4", "-q:v", "8",
                    path("minute.avi")});
    }
    bool make(QStringList arguments) const
    {
        QProcess process;
        process.start(mp4ConversionFfmpeg(), QStringList{"-hide_banner", "-loglevel", "error", "-y", "-nostdin"} +
                                                 arguments);
        // waitForFinished is false when ffmpeg never started as well as after 120 s; a process
        // still running then is killed as `process` goes out of scope.
        if (!process.waitForFinished(120000) || process.exitCode() != 0) {
            ADD_FAILURE() << "ffmpeg " << arguments.join(u' ').toStdString() << ": "
                          << process.readAllStandardError().toStdString();
            return false;
        }
        return true;
    }

    QTemporaryDir dir_;
    bool ok_ = false;
};

// The system's ffmpeg, counting its conversion runs.
class CountingMp4Runner final : public FfmpegConversionRunner {
public:
    CountingMp4Runner() : FfmpegConversionRunner(FfmpegRunner(mp4ConversionFfmpeg())) {}
    QCoro::Task<FfmpegResult> run(QStringList arguments, std::optional<qint64> expected,
                                  std::function<void(double)> onProgress, std::shared_ptr<ConvertAbort> abort) override
    {
        // Recorded before the base call, which moves the arguments away. Probes do not pass
        // through here, so an empty list means that nothing was converted.
        runs.append(arguments);
        QCoro::Task<FfmpegResult> running =
            FfmpegConversionRunner::run(std::move(arguments), expected, std::move(onProgress), std::move(abort));
        co_return co_await std::move(running);
    }
    QList<QStringList> runs;
};

class Mp4ConversionFfmpegTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The skip has to come before get(), which would otherwise try to make the clips without a
        // converter.
        if (mp4ConversionFfmpeg().isEmpty()) GTEST_SKIP() << "no ffmpeg";
        ASSERT_TRUE(Mp4ConversionClips::get().ok());
        ASSERT_TRUE(out.isValid());
    }
    // Converts a copy of the clip (the input must stay as it was).
    ConvertOutcome convert(const QString& clip, std::shared_ptr<ConvertAbort> abort = nullptr,
                           std::function<void(double)> onProgress = {})
    {
        input = out.filePath(clip);
        // QFile::copy refuses to overwrite, so a copy left by an earlier call must go first.
        QFile::remove(input);
        EXPECT_TRUE(QFile::copy(Mp4ConversionClips::get().path(clip), input));
        output = input + QStringLiteral(".convirtiendo");
        const ConvertOutcome outcome = runTask(convertToMp4(input, output, std::move(onProgress), abort, runner), 120s);
        // Holds for each outcome, cancelled and failed ones too: the input is neither changed nor
        // removed.
        EXPECT_EQ(mp4ClipBytes(input), mp4ClipBytes(Mp4ConversionClips::get().path(clip)));
        return outcome;
    }
    // The output is H.264 with AAC sound as long as the input.
    std::optional<MediaProbe> checkedOutput()
    {
        const auto in = runTask(runner->probe(input), 60s);
        const auto probed = runTask(runner->probe(output), 60s);
        EXPECT_TRUE(in && probed);
        // The failure is already noted; returning here keeps the lines below from reading an empty
        // optional.
        if (!in || !probed) return std::nullopt;
        EXPECT_EQ(probed->videoCodec, QStringLiteral("h264"));
        EXPECT_TRUE(probed->isMp4Container());
        for (const ProbedAudio& audio : probed->audio) EXPECT_EQ(audio.codec, QStringLiteral("aac"));
        EXPECT_TRUE(in->durationMs && probed->durationMs);
        if (in->durationMs && probed->durationMs) { EXPECT_NEAR(double(*probed->durationMs), double(*in->durationMs), 500); }
        return probed;
    }

    QTemporaryDir out;
    QString input;
    QString output;
    std::shared_ptr<CountingMp4Runner> runner = std::make_shared<CountingMp4Runner>();
};

} // namespace

TEST_F(Mp4ConversionFfmpegTest, RemuxesAndConvertsWhatIsNeeded)
{
    EXPECT_EQ(convert(QStringLiteral("h264.mp4")).state, ConversionState::unneeded);
    EXPECT_TRUE(runner->runs.isEmpty());
    EXPECT_FALSE(QFile::exists(output));

    EXPECT_EQ(convert(QStringLiteral("h264.mkv")).state, ConversionState::copied);
    EXPECT_TRUE(checkedOutput());

    const ConvertOutcome audio = convert(QStringLiteral("ac3.mkv"));
    EXPECT_EQ(audio.state, ConversionState::audioConverted);
    // Joining the arguments checks their order at once: the video and the first track are kept and
    // just the second is converted.
    EXPECT_TRUE(runner->runs.constLast().join(u' ').contains(QStringLiteral("-c:v copy -c:a:0 copy -c:a:1 aac")));
    const auto twoTracks = checkedOutput();
    ASSERT_TRUE(twoTracks);
    EXPECT_EQ(twoTracks->audio.size(), 2);

    QList<double> progress;
    const ConvertOutcome video = convert(QStringLiteral("mpeg4.avi"), nullptr, [&](double f) { progress.append(f); });
    EXPECT_EQ(video.state, ConversionState::converted);
    EXPECT_TRUE(runner->runs.constLast().contains(QStringLiteral("libx264")));
    EXPECT_TRUE(checkedOutput());
    ASSERT_FALSE(progress.isEmpty());
    EXPECT_EQ(progress.constLast(), 1.0);

    const ConvertOutcome noVideo = convert(QStringLiteral("audio.m4a"));
    EXPECT_EQ(noVideo.state, ConversionState::failed);
    EXPECT_EQ(noVideo.detail, QStringLiteral("El archivo no tiene video"));
    EXPECT_FALSE(QFile::exists(output));
}

TEST_F(Mp4ConversionFfmpegTest, KeepsOnlyTheTextSubtitleAsMovText)
{
    const auto source = runTask(runner->probe(Mp4ConversionClips::get().path(QStringLiteral("subs.mkv"))), 60s);
    ASSERT_TRUE(source);
    // Makes sure that the clip really holds a picture subtitle; without one, the check of the
    // output would prove nothing about dropping it.
    ASSERT_EQ(source->subtitles,
              (QList<ProbedSubtitle>{{QStringLiteral("subrip")}, {QStringLiteral("hdmv_pgs_subtitle")}}));
    // Turning a subtitle into mov_text still counts as copied, since video and sound are
    // untouched.
    EXPECT_EQ(convert(QStringLiteral("subs.mkv")).state, ConversionState::copied);
    const auto converted = checkedOutput();
    ASSERT_TRUE(converted);
    EXPECT_EQ(converted->subtitles, QList<ProbedSubtitle>{{QStringLiteral("mov_text")}});
}

TEST_F(Mp4ConversionFfmpegTest, CancellingOnceProgressShowsLeavesNothing)
{
    auto abort = std::make_shared<ConvertAbort>();
    bool sawProgress = false;
    const ConvertOutcome outcome = convert(QStringLiteral("minute.avi"), abort, [&](double fraction) {
        // Waits for a fraction above zero, so the cancellation hits a converter that is really at
        // work; sawProgress keeps later reports from cancelling again.
        if (fraction <= 0 || sawProgress) return;
        sawProgress = true;
        abort->cancel();
    });
    EXPECT_TRUE(sawProgress);
    EXPECT_EQ(outcome.state, ConversionState::cancelled);
    // A cancelled run must not be taken for a failing encoder, which would start a second run.
    EXPECT_EQ(runner->runs.size(), 1);
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_EQ(QDir(out.path()).entryList(QDir::Files), QStringList{QStringLiteral("minute.avi")});
}
