/*
 * Tests the stages of a conversion without starting ffmpeg. Probes written by hand go to
 * planConversion, and its plan goes to ffmpegArguments, whose lists are compared in full or in
 * part. For convertToMp4 a scripted runner takes the converter's place: it answers probes, writes
 * a stub output, returns preset exit codes and records what it was asked. The fixture starts from
 * a conversion that succeeds, and the tests change fields of the runner between calls, so settings
 * and records carry over from one call to the next within a test.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <stdexcept>

#include "core/downloads/mp4_conversion.h"
#include "tests/support/run_task.h"

using namespace std::chrono_literals;

namespace {

// The length is fixed at 100,000 ms, the figure from which the length checks below count.
MediaProbe mp4PlanProbe(std::optional<QString> video, std::optional<QString> pixels, QStringList audio,
                        QStringList subtitles = {}, QStringList containers = {QStringLiteral("matroska")},
                        std::optional<int> height = 720)
{
    MediaProbe probe;
    probe.containers = std::move(containers);
    probe.videoCodec = std::move(video);
    probe.pixelFormat = std::move(pixels);
    probe.height = height;
    for (const QString& codec : audio) probe.audio.append(ProbedAudio{codec});
    for (const QString& codec : subtitles) probe.subtitles.append(ProbedSubtitle{codec});
    probe.durationMs = 100'000;
    return probe;
}

// ffprobe gives this whole list as the format of an MP4 file, not a single name.
const QStringList mp4ContainerNames = {QStringLiteral("mov"), QStringLiteral("mp4"), QStringLiteral("m4a"),
                                       QStringLiteral("3gp"), QStringLiteral("3g2"), QStringLiteral("mj2")};

} // namespace

TEST(Mp4ConversionPlan, DecidesWhatMustChange)
{
    const QString h264 = QStringLiteral("h264");
    const QString aac = QStringLiteral("aac");
    // A plan holds its kind, one flag per audio stream (true for one that is copied) and the
    // indexes of the subtitles to keep. With five subtitles of which 0 and 2 are pictures, {1, 3,
    // 4} remain. The heaviest change decides the kind: HEVC with AC-3 is `video`, and its audio
    // flag is still false. MP4 streams in a file not named as MP4 need a remux, and without video
    // the lists stay empty whatever else the file holds.
    const struct {
        const char* name;
        MediaProbe probe;
        bool namedAsMp4;
        ConversionPlan plan;
    } cases[] = {
        {"mp4 h264 yuvj420p aac", mp4PlanProbe(h264, QStringLiteral("yuvj420p"), {aac}, {}, mp4ContainerNames), true,
         {ConversionKind::alreadyCompatible, {true}, {}}},
        {"same streams in matroska", mp4PlanProbe(h264, QStringLiteral("yuvj420p"), {aac}), true,
         {ConversionKind::remux, {true}, {}}},
        {"same streams named mkv", mp4PlanProbe(h264, QStringLiteral("yuv420p"), {aac}, {}, mp4ContainerNames), false,
         {ConversionKind::remux, {true}, {}}},
        {"no pixel format, no audio", mp4PlanProbe(h264, std::nullopt, {}, {}, mp4ContainerNames), true,
         {ConversionKind::alreadyCompatible, {}, {}}},
        {"nv12", mp4PlanProbe(h264, QStringLiteral("nv12"), {aac}), false, {ConversionKind::remux, {true}, {}}},
        {"aac and ac3", mp4PlanProbe(h264, QStringLiteral("yuv420p"), {aac, QStringLiteral("ac3")}), false,
         {ConversionKind::audio, {true, false}, {}}},
        {"10-bit h264", mp4PlanProbe(h264, QStringLiteral("yuv420p10le"), {aac}), false,
         {ConversionKind::video, {true}, {}}},
        {"hevc and ac3", mp4PlanProbe(QStringLiteral("hevc"), QStringLiteral("yuv420p"), {QStringLiteral("ac3")}),
         false, {ConversionKind::video, {false}, {}}},
        {"no video", mp4PlanProbe(std::nullopt, std::nullopt, {aac}, {QStringLiteral("subrip")}), false,
         {ConversionKind::unsupported, {}, {}}},
        {"text and picture subtitles",
         mp4PlanProbe(h264, QStringLiteral("yuv420p"), {aac},
                      {QStringLiteral("dvd_subtitle"), QStringLiteral("subrip"), QStringLiteral("hdmv_pgs_subtitle"),
                       QStringLiteral("ass"), QStringLiteral("webvtt")}),
         false, {ConversionKind::remux, {true}, {1, 3, 4}}},
    };
    for (const auto& c : cases) EXPECT_EQ(planConversion(c.probe, c.namedAsMp4), c.plan) << c.name;
}

TEST(Mp4ConversionPlan, BuildsTheConverterArguments)
{
    const QString in = QStringLiteral("/d/in put.mkv");
    const QString out = QStringLiteral("/d/in put.mp4.convirtiendo");
    const QStringList head = {"-hide_banner", "-nostdin", "-y", "-loglevel", "error", "-progress", "pipe:1", "-nostats"};
    // The ending .convirtiendo tells ffmpeg nothing about the format, so "-f mp4" must.
    const QStringList tail = {"-map_metadata", "0", "-movflags", "+faststart", "-f", "mp4", "file:" + out};

    // The 720 example with the first candidate.
    const MediaProbe hevc = mp4PlanProbe(QStringLiteral("hevc"), QStringLiteral("yuv420p"), {QStringLiteral("aac")});
    // Options of one encoder, here "-hw_encoding 1", follow the bitrate and pixel format that the
    // encoders share.
    const H264Encoder& first = h264EncoderCandidates().at(0);
    const QStringList example = head + QStringList{"-i", "file:" + in, "-map", "0:v:0", "-map", "0:a:0", "-c:v",
                                                   "h264_mf", "-b:v", "4000k", "-pix_fmt", "yuv420p", "-hw_encoding",
                                                   "1", "-c:a:0", "copy"} + tail;
    EXPECT_EQ(ffmpegArguments(&first, in, out, planConversion(hevc, false), hevc), example);

    // One AAC stream copied, an AC-3 one converted, only the text subtitle mapped.
    const MediaProbe mixed = mp4PlanProbe(QStringLiteral("h264"), QStringLiteral("yuv420p"),
                                          {QStringLiteral("aac"), QStringLiteral("ac3")},
                                          {QStringLiteral("subrip"), QStringLiteral("dvd_subtitle")});
    // The plan's indexes become stream selectors: subtitle 0 is text and is mapped, subtitle 1 is
    // a picture and is left out. "-c:a:1" and "-b:a:1" touch just the second audio track, so the
    // first stays a copy.
    const QStringList copied = head + QStringList{"-i", "file:" + in, "-map", "0:v:0", "-map", "0:a:0", "-map",
                                                  "0:a:1", "-map", "0:s:0", "-c:v", "copy", "-c:a:0", "copy",
                                                  "-c:a:1", "aac", "-b:a:1", "192k", "-c:s", "mov_text"} + tail;
    EXPECT_EQ(ffmpegArguments(nullptr, in, out, planConversion(mixed, false), mixed), copied);

    // The video bitrate follows the height; none counts as 1080.
    const H264Encoder& x264 = h264EncoderCandidates().at(2);
    // The scripted tests below depend on this order, libx264 before libopenh264.
    EXPECT_EQ(x264.name, "libx264");
    EXPECT_EQ(h264EncoderCandidates().at(3).name, "libopenh264");
    // The first limit is inclusive: a height of 480 still gets 1800k and 481 gets 4000k.
    const struct {
        std::optional<int> height;
        const char* bitrate;
    } heights[] = {{480, "1800k"}, {481, "4000k"}, {720, "4000k"}, {1080, "7000k"}, {std::nullopt, "7000k"},
                   {1440, "12000k"}, {2160, "20000k"}};
    for (const auto& h : heights) {
        const MediaProbe probe = mp4PlanProbe(QStringLiteral("hevc"), std::nullopt, {}, {}, {}, h.height);
        const QStringList args = ffmpegArguments(&x264, in, out, planConversion(probe, false), probe);
        // Without audio and subtitles the video options run straight into the tail, so ten
        // elements from "-c:v" end with its first two.
        EXPECT_EQ(args.mid(args.indexOf("-c:v"), 10),
                  (QStringList{"-c:v", "libx264", "-b:v", h.bitrate, "-pix_fmt", "yuv420p", "-preset", "veryfast",
                               "-map_metadata", "0"}))
            << h.bitrate;
    }

    // A relative path is made absolute; a name that looks like an option stays a file.
    const QStringList relative = ffmpegArguments(nullptr, QStringLiteral("-y.mkv"), out,
                                                 planConversion(mixed, false), mixed);
    EXPECT_EQ(relative.at(relative.indexOf("-i") + 1), "file:" + QDir::current().absoluteFilePath("-y.mkv"));

    // This plan re-encodes the video, so a null encoder is refused with an exception.
    EXPECT_THROW(ffmpegArguments(nullptr, in, out, planConversion(hevc, false), hevc), std::invalid_argument);
}

namespace {

// A converter that does what a test says: probes answered from a table by path, a fixed encoder
// list, and runs that write the output (or not) and end with a given exit code.
class ScriptedConversionRunner final : public ConversionRunner {
public:
    struct Run {
        QStringList arguments;
    };
    // Paths ending in .convirtiendo are taken for the output and answer with outputProbe, as long
    // as the file exists; other paths get inputProbe, which is empty for an unreadable file.
    QCoro::Task<std::optional<MediaProbe>> probe(QString input) override
    {
        probes.append(input);
        if (stopProbes) throw ConverterStopped();
        if (input.endsWith(QLatin1String(".convirtiendo"))) {
            if (!QFile::exists(input)) co_return std::nullopt;
            co_return MediaProbe(outputProbe);
        }
        co_return std::optional<MediaProbe>(inputProbe);
    }
    // Copies: a returned member would be moved from.
    QCoro::Task<QSet<QString>> videoEncoders() override { co_return QSet<QString>(encoders); }
    QCoro::Task<FfmpegResult> run(QStringList arguments, std::optional<qint64> expected,
                                  std::function<void(double)> onProgress,
                                  std::shared_ptr<ConvertAbort> abort) override
    {
        runs.append(Run{arguments});
        expectedDurations.append(expected);
        // The output is the last argument, "file:" and a path; dropping 5 characters leaves the
        // path.
        QFile output(arguments.constLast().mid(5));
        // Leaves something behind on failed and cancelled runs too, so the checks that the output
        // is gone have something to prove.
        if (output.open(QIODevice::WriteOnly)) output.write("partial");
        output.close();
        if (onProgress) onProgress(0.5);
        // Comes after the write and the progress report, like a cancellation in the middle of a
        // run.
        if (cancelDuringRun && abort) abort->cancel();
        // Run n takes exitCodes[n], and runs past the end of the list succeed. Clearing `runs`
        // therefore starts the codes again from the first.
        const int index = int(runs.size()) - 1;
        const int code = index < exitCodes.size() ? exitCodes.at(index) : 0;
        // Goes before the exit codes, whatever they hold; the third value marks a converter that
        // was stopped from outside.
        if (stopRuns) co_return FfmpegResult{-1, QStringLiteral("Error opening input file"), true};
        // A cancelled run ends with 9, nonzero like a failed one, so the caller has to look at the
        // abort to tell them apart. The error text has blank lines and padding, to check that its
        // last line with text is the one reported.
        co_return FfmpegResult{abort && abort->cancelled() ? 9 : code,
                               code ? QStringLiteral("  first line\n\n  Unknown encoder 'x'  \n\n") : QString()};
    }

    std::optional<MediaProbe> inputProbe;
    MediaProbe outputProbe;
    QSet<QString> encoders;
    QList<int> exitCodes;
    bool cancelDuringRun = false;
    bool stopProbes = false; // the converter killed while it reads the file
    bool stopRuns = false;   // killed while it converts
    QList<Run> runs;
    QList<std::optional<qint64>> expectedDurations;
    QStringList probes;
};

class Mp4ConversionScriptedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        input = dir.filePath(QStringLiteral("movie.mkv"));
        output = input + QStringLiteral(".convirtiendo");
        QFile file(input);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("original");
        file.close();
        // HEVC forces a video conversion, the kind that goes through the encoder candidates.
        runner->inputProbe = mp4PlanProbe(QStringLiteral("hevc"), QStringLiteral("yuv420p"), {QStringLiteral("aac")});
        runner->outputProbe = mp4PlanProbe(QStringLiteral("h264"), QStringLiteral("yuv420p"), {QStringLiteral("aac")},
                                           {}, mp4ContainerNames);
        // libx264 and libopenh264 are candidates; mpeg4 is not, which the noEncoder case relies
        // on.
        runner->encoders = {QStringLiteral("libx264"), QStringLiteral("libopenh264"), QStringLiteral("mpeg4")};
    }
    ConvertOutcome convert(std::shared_ptr<ConvertAbort> abort = nullptr)
    {
        return runTask(convertToMp4(input, output, [this](double f) { progress.append(f); }, abort, runner), 30s);
    }
    QString encoderOfRun(int i) const
    {
        const QStringList& args = runner->runs.at(i).arguments;
        return args.at(args.indexOf(QStringLiteral("-c:v")) + 1);
    }

    QTemporaryDir dir;
    QString input;
    QString output;
    QList<double> progress;
    std::shared_ptr<ScriptedConversionRunner> runner = std::make_shared<ScriptedConversionRunner>();
};

} // namespace

TEST_F(Mp4ConversionScriptedTest, AFailingEncoderGivesWayToTheNextCandidate)
{
    runner->exitCodes = {1, 0};
    const ConvertOutcome outcome = convert();
    EXPECT_EQ(outcome.state, ConversionState::converted);
    EXPECT_EQ(outcome.detail, std::nullopt);
    ASSERT_EQ(runner->runs.size(), 2);
    EXPECT_EQ(encoderOfRun(0), "libx264");
    EXPECT_EQ(encoderOfRun(1), "libopenh264");
    EXPECT_EQ(runner->expectedDurations.at(0), 100'000);
    // The runner reports just 0.5, so the final 1.0 comes from convertToMp4.
    EXPECT_EQ(progress.constLast(), 1.0);
    EXPECT_TRUE(QFile::exists(output));
    EXPECT_EQ(QFile(input).size(), 8);

    // Both failing: the last line of the error text, and no output.
    runner->runs.clear();
    runner->exitCodes = {1, 1};
    EXPECT_EQ(convert().detail, QStringLiteral("Unknown encoder 'x'"));
    EXPECT_EQ(runner->runs.size(), 2);
    EXPECT_FALSE(QFile::exists(output));

    // None of the candidates listed.
    runner->encoders = {QStringLiteral("mpeg4")};
    runner->runs.clear();
    EXPECT_EQ(convert().state, ConversionState::noEncoder);
    EXPECT_TRUE(runner->runs.isEmpty());
}

TEST_F(Mp4ConversionScriptedTest, AnOutputOfTheWrongLengthOrCodecIsRejected)
{
    runner->outputProbe.durationMs = 50'000;
    ConvertOutcome outcome = convert();
    EXPECT_EQ(outcome.state, ConversionState::failed);
    EXPECT_EQ(outcome.detail, QStringLiteral("El archivo convertido no es válido"));
    // Both runs exit with 0, yet a rejected output moves on to the next encoder like a failed run,
    // and so both are used.
    EXPECT_EQ(runner->runs.size(), 2);
    EXPECT_FALSE(QFile::exists(output));

    // 3 % of the input plus 2 s is allowed either way.
    runner->outputProbe.durationMs = 100'000 - 5'000;
    EXPECT_EQ(convert().state, ConversionState::converted);
    // 3 % of 100,000 ms is 3,000, and 2,000 more make 5,000: one millisecond beyond that fails.
    runner->outputProbe.durationMs = 100'000 + 5'001;
    EXPECT_EQ(convert().state, ConversionState::failed);

    // 5 whole seconds are not compared; 6 are.
    runner->inputProbe->durationMs = 5'900;
    runner->outputProbe.durationMs = 1'000;
    EXPECT_EQ(convert().state, ConversionState::converted);
    // Now the allowance is 180 + 2,000 ms, and the lengths differ by 5,000.
    runner->inputProbe->durationMs = 6'000;
    EXPECT_EQ(convert().state, ConversionState::failed);

    // Figures too large to compare judge nothing: a good file is not thrown away.
    runner->inputProbe->durationMs = 4'000'000'000'000'000'000;
    runner->outputProbe.durationMs = 4'000'000'000'000'000'000;
    EXPECT_EQ(convert().state, ConversionState::converted);
    runner->inputProbe->durationMs = 6'000;
    runner->outputProbe.durationMs = -9'000'000'000'000'000'000;
    EXPECT_EQ(convert().state, ConversionState::failed);

    // Audio that is not AAC fails the check.
    runner->outputProbe.durationMs = 6'000;
    runner->outputProbe.audio = {ProbedAudio{QStringLiteral("aac")}, ProbedAudio{QStringLiteral("ac3")}};
    EXPECT_EQ(convert().state, ConversionState::failed);
}

// A converter killed (or crashed) says nothing of the file: the outcome says the conversion
// stopped, not that the file could not be read, and no other encoder is tried.
TEST_F(Mp4ConversionScriptedTest, AKilledConverterStopsTheConversionWithoutBlamingTheFile)
{
    runner->stopRuns = true;
    const ConvertOutcome killedRun = convert();
    EXPECT_EQ(killedRun.state, ConversionState::stopped);
    // libopenh264 was still to be tried; a stopped converter ends the attempts.
    EXPECT_EQ(runner->runs.size(), 1);
    EXPECT_FALSE(QFile::exists(output));
    EXPECT_TRUE(QFile::exists(input));

    // The probe now throws before a run can start, and the exception must come out as a state.
    runner->stopProbes = true;
    EXPECT_EQ(convert().state, ConversionState::stopped);
}

TEST_F(Mp4ConversionScriptedTest, CancellingStopsTheAttempts)
{
    runner->cancelDuringRun = true;
    auto abort = std::make_shared<ConvertAbort>();
    const ConvertOutcome outcome = convert(abort);
    EXPECT_EQ(outcome.state, ConversionState::cancelled);
    EXPECT_EQ(outcome.detail, std::nullopt);
    EXPECT_EQ(runner->runs.size(), 1);
    EXPECT_FALSE(QFile::exists(output));

    // Cancelled before the first attempt: nothing runs.
    runner->runs.clear();
    // The same abort is still cancelled from the call before.
    EXPECT_EQ(convert(abort).state, ConversionState::cancelled);
    EXPECT_TRUE(runner->runs.isEmpty());

    // An unreadable input.
    runner->inputProbe.reset();
    const ConvertOutcome unreadable = convert();
    EXPECT_EQ(unreadable.state, ConversionState::failed);
    EXPECT_EQ(unreadable.detail, QStringLiteral("No se pudo leer el archivo"));
}
