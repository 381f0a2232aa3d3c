/*
 * Turns a media file into an H.264/AAC MP4 by driving ffmpeg, doing as little work as the streams
 * allow. convertToMp4 probes the input, has planConversion choose between leaving, copying and
 * encoding, and passes that plan to ffmpegArguments for each attempt. A run that exits with 0 is
 * probed again by conversionLooksRight before it counts as a success. The plan refers to streams
 * by their position in the probe, so both must describe the same file. The runner is shared and
 * reached through an interface, and the abort flag is read between steps.
 */
#include "core/downloads/mp4_conversion.h"

#include <QFile>

#include <climits>
#include <stdexcept>

#include "core/util/ascii_case.h"

namespace {

// Subtitle codecs made of text, which ffmpeg can rewrite as mov_text. Picture subtitles such as
// dvd_subtitle match nothing here, so the plan leaves them out.
const QStringList mp4TextSubtitleCodecs = {
    QStringLiteral("subrip"),   QStringLiteral("srt"),  QStringLiteral("ass"),
    QStringLiteral("ssa"),      QStringLiteral("webvtt"), QStringLiteral("mov_text"),
    QStringLiteral("text"),     QStringLiteral("microdvd"), QStringLiteral("subviewer"),
};

bool mp4AcceptableVideo(const MediaProbe& probe)
{
    // An empty optional compares unequal to any codec name, so a probe without video also ends
    // here.
    if (probe.videoCodec != QLatin1String("h264")) return false;
    // An unknown pixel format is taken as acceptable, which favours a quick copy over a full
    // encode.
    if (!probe.pixelFormat) return true;
    // These are the 8-bit 4:2:0 layouts. H.264 in yuv420p10le or yuv444p, for example, is encoded
    // again.
    const QString& format = *probe.pixelFormat;
    return format == QLatin1String("yuv420p") || format == QLatin1String("yuvj420p") ||
           format == QLatin1String("nv12");
}

int mp4VideoKbps(std::optional<int> height)
{
    // An unknown height is treated as 1080 and gets 7000. The limits are inclusive: 720 gives
    // 4000, while 721 already gives 7000.
    const int h = height.value_or(1080);
    if (h <= 480) return 1800;
    if (h <= 720) return 4000;
    if (h <= 1080) return 7000;
    if (h <= 1440) return 12000;
    return 20000;
}

void deleteConversionOutput(const QString& output)
{
    // The result is ignored on purpose of the callers' needs: removing a file that does not exist
    // only returns false, so this can be called before and after an attempt alike.
    QFile::remove(output);
}

// The last non-blank line of the converter's error text, or "".
QString lastErrorLine(const QString& errorText)
{
    const QStringList lines = errorText.trimmed().split(u'\n');
    // Searched from the end because the last message is the one reported. Empty text splits into a
    // single empty piece, so the loop finds nothing and a null string is returned.
    for (qsizetype i = lines.size() - 1; i >= 0; --i) {
        const QString line = lines.at(i).trimmed();
        if (!line.isEmpty()) return line;
    }
    return QString();
}

// The output is H.264 with AAC sound (or none) and about as long as the input.
QCoro::Task<bool> conversionLooksRight(std::shared_ptr<ConversionRunner> runner, QString output,
                                       std::optional<qint64> inputDurationMs)
{
    QCoro::Task<std::optional<MediaProbe>> probing = runner->probe(output);
    const std::optional<MediaProbe> probe = co_await std::move(probing);
    if (!probe || probe->videoCodec != QLatin1String("h264")) co_return false;
    // A file without audio passes, since the loop then has nothing to reject.
    for (const ProbedAudio& audio : probe->audio)
        if (audio.codec != QLatin1String("aac")) co_return false;
    // The division drops the fraction, so 5999 ms is not compared and 6000 ms is. When either
    // duration is unknown the length is not judged.
    if (inputDurationMs && *inputDurationMs / 1000 > 5 && probe->durationMs) {
        // 3% and two seconds either way; figures too large to work with say nothing.
        qint64 triple = 0;
        // For a 60000 ms input the allowed difference is 180000 / 100 + 2000 = 3800 ms. LLONG_MIN
        // is excluded because its absolute value does not fit in a qint64.
        qint64 difference = 0;
        if (!qMulOverflow(*inputDurationMs, qint64(3), &triple) &&
            !qSubOverflow(*probe->durationMs, *inputDurationMs, &difference) && difference != LLONG_MIN &&
            qAbs(difference) > triple / 100 + 2000)
            co_return false;
    }
    co_return true;
}

ConversionState successOf(ConversionKind kind)
{
    // convertToMp4 returns early for alreadyCompatible and unsupported, so from there the default
    // branch stands for a video conversion.
    switch (kind) {
    case ConversionKind::remux: return ConversionState::copied;
    case ConversionKind::audio: return ConversionState::audioConverted;
    default: return ConversionState::converted;
    }
}

} // namespace

const QList<H264Encoder>& h264EncoderCandidates()
{
    // h264_mf is listed twice: first asking for hardware encoding, then without that request. A
    // converter that lists the name therefore gets two attempts, the second serving as fallback
    // for the first.
    static const QList<H264Encoder> candidates = {
        {QStringLiteral("h264_mf"), {}, std::nullopt, QStringLiteral("yuv420p"),
         {QStringLiteral("-hw_encoding"), QStringLiteral("1")}},
        {QStringLiteral("h264_mf"), {}, std::nullopt, QStringLiteral("yuv420p"), {}},
        // What Linux builds carry.
        {QStringLiteral("libx264"), {}, std::nullopt, QStringLiteral("yuv420p"),
         {QStringLiteral("-preset"), QStringLiteral("veryfast")}},
        {QStringLiteral("libopenh264"), {}, std::nullopt, QStringLiteral("yuv420p"), {}},
    };
    return candidates;
}

ConversionPlan planConversion(const MediaProbe& probe, bool namedAsMp4)
{
    ConversionPlan plan;
    // Without a video stream the plan keeps its default kind, unsupported, and both lists stay
    // empty.
    if (!probe.videoCodec) return plan;
    const bool videoOk = mp4AcceptableVideo(probe);
    bool audioOk = true;
    for (const ProbedAudio& audio : probe.audio) {
        const bool aac = audio.codec == QLatin1String("aac");
        // Recorded per stream, so one foreign track does not force the others to be encoded. AAC
        // followed by AC-3 gives {true, false} and makes audioOk false.
        plan.copyAudio.append(aac);
        audioOk = audioOk && aac;
    }
    // Positions count subtitle streams only, matching ffmpeg's 0:s:N. With subrip, dvd_subtitle
    // and ass the kept list is {0, 2}.
    for (qsizetype i = 0; i < probe.subtitles.size(); ++i)
        if (mp4TextSubtitleCodecs.contains(probe.subtitles.at(i).codec)) plan.keptSubtitles.append(int(i));
    // Video is tested first because it is the widest job: a video conversion also converts the
    // audio streams flagged false. A compatible file still needs a remux when its name or its
    // container is not MP4.
    if (!videoOk)
        plan.kind = ConversionKind::video;
    else if (!audioOk)
        plan.kind = ConversionKind::audio;
    else if (namedAsMp4 && probe.isMp4Container())
        plan.kind = ConversionKind::alreadyCompatible;
    else
        plan.kind = ConversionKind::remux;
    return plan;
}

QStringList ffmpegArguments(const H264Encoder* encoder, const QString& input, const QString& output,
                            const ConversionPlan& plan, const MediaProbe& probe)
{
    const bool encodeVideo = plan.kind == ConversionKind::video;
    // Checked before anything else, as the encoder pointer is dereferenced below whenever video is
    // encoded.
    if (encodeVideo && !encoder) throw std::invalid_argument("Falta el codificador de video");
    // Progress goes to standard output through pipe:1, while the error log level keeps standard
    // error to the messages that lastErrorLine picks from.
    QStringList args = {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-y"),
                        QStringLiteral("-loglevel"),    QStringLiteral("error"),    QStringLiteral("-progress"),
                        QStringLiteral("pipe:1"),       QStringLiteral("-nostats")};
    // ffmpeg applies options to the next file named, so the encoder's input options must come
    // before -i.
    if (encodeVideo) args += encoder->inputArguments;
    args << QStringLiteral("-i") << ffmpegFileArgument(input) << QStringLiteral("-map") << QStringLiteral("0:v:0");
    // Explicit maps switch off ffmpeg's own stream selection. Mapping the audio streams in probe
    // order makes output index i the same stream as probe index i, which the -c:a:i options below
    // rely on.
    for (qsizetype i = 0; i < probe.audio.size(); ++i)
        args << QStringLiteral("-map") << QStringLiteral("0:a:%1").arg(i);
    for (const int s : plan.keptSubtitles)
        args << QStringLiteral("-map") << QStringLiteral("0:s:%1").arg(s);
    if (!encodeVideo) {
        args << QStringLiteral("-c:v") << QStringLiteral("copy");
    } else {
        args << QStringLiteral("-c:v") << encoder->name << QStringLiteral("-b:v")
             << QStringLiteral("%1k").arg(mp4VideoKbps(probe.height));
        if (encoder->pixelFormat) args << QStringLiteral("-pix_fmt") << *encoder->pixelFormat;
        if (encoder->filter) args << QStringLiteral("-vf") << *encoder->filter;
        args += encoder->extraArguments;
    }
    for (qsizetype i = 0; i < probe.audio.size(); ++i) {
        // A probe and a plan from different files: a stream without a flag is converted.
        const bool copy = i < plan.copyAudio.size() && plan.copyAudio.at(i);
        if (copy)
            args << QStringLiteral("-c:a:%1").arg(i) << QStringLiteral("copy");
        else
            args << QStringLiteral("-c:a:%1").arg(i) << QStringLiteral("aac") << QStringLiteral("-b:a:%1").arg(i)
                 << QStringLiteral("192k");
    }
    // One option covers all kept subtitles, whatever their source codec.
    if (!plan.keptSubtitles.isEmpty()) args << QStringLiteral("-c:s") << QStringLiteral("mov_text");
    // The faststart flag moves the index to the front, so playback can begin before the whole file
    // is read. The explicit format makes the output MP4 whatever its file name ends in.
    args << QStringLiteral("-map_metadata") << QStringLiteral("0") << QStringLiteral("-movflags")
         << QStringLiteral("+faststart") << QStringLiteral("-f") << QStringLiteral("mp4") << ffmpegFileArgument(output);
    return args;
}

QCoro::Task<std::optional<MediaProbe>> FfmpegConversionRunner::probe(QString input)
{
    // This method and the next two only forward to runner_; awaiting the inner task passes on its
    // result or rethrows its exception, such as ConverterStopped.
    QCoro::Task<std::optional<MediaProbe>> probing = runner_.probe(std::move(input));
    co_return co_await std::move(probing);
}

QCoro::Task<QSet<QString>> FfmpegConversionRunner::videoEncoders()
{
    QCoro::Task<QSet<QString>> asking = runner_.videoEncoders();
    co_return co_await std::move(asking);
}

QCoro::Task<FfmpegResult> FfmpegConversionRunner::run(QStringList arguments, std::optional<qint64> expectedDurationMs,
                                                      std::function<void(double)> onProgress,
                                                      std::shared_ptr<ConvertAbort> abort)
{
    QCoro::Task<FfmpegResult> running =
        runner_.run(std::move(arguments), expectedDurationMs, std::move(onProgress), std::move(abort));
    co_return co_await std::move(running);
}

QCoro::Task<ConvertOutcome> convertToMp4(QString input, QString output, std::function<void(double)> onProgress,
                                         std::shared_ptr<ConvertAbort> abort,
                                         std::shared_ptr<ConversionRunner> runner)
{
    // Removed first, so that a file left from an earlier run does not outlive the early returns
    // below and pass for a result.
    deleteConversionOutput(output);
    // A converter ended by a signal says nothing of the file: the outcome says it stopped.
    const ConvertOutcome stoppedOutcome{ConversionState::stopped, ConverterStopped().text()};
    QCoro::Task<std::optional<MediaProbe>> probing = runner->probe(input);
    std::optional<MediaProbe> probe;
    bool probeStopped = false;
    try {
        probe = co_await std::move(probing);
    } catch (const ConverterStopped&) {
        probeStopped = true;
    }
    // A stopped probe counts as cancelled when the abort flag is set, and as stopped otherwise.
    if (probeStopped) co_return (abort && abort->cancelled()) ? ConvertOutcome{ConversionState::cancelled, {}} : stoppedOutcome;
    if (!probe) co_return ConvertOutcome{ConversionState::failed, QStringLiteral("No se pudo leer el archivo")};

    // The lowered copy serves only the suffix test, so "Film.MP4" counts as MP4; ffmpeg still
    // receives the path as given.
    const QString lowered = asciiLowerCased(input);
    const bool namedAsMp4 = lowered.endsWith(QLatin1String(".mp4")) || lowered.endsWith(QLatin1String(".m4v"));
    const ConversionPlan plan = planConversion(*probe, namedAsMp4);
    if (plan.kind == ConversionKind::alreadyCompatible) co_return ConvertOutcome{ConversionState::unneeded, {}};
    if (plan.kind == ConversionKind::unsupported)
        co_return ConvertOutcome{ConversionState::failed, QStringLiteral("El archivo no tiene video")};

    // One attempt per usable encoder for a video conversion, one without an encoder otherwise.
    QList<std::optional<H264Encoder>> attempts;
    if (plan.kind == ConversionKind::video) {
        QCoro::Task<QSet<QString>> asking = runner->videoEncoders();
        const QSet<QString> listed = co_await std::move(asking);
        // Going through the candidates rather than the listed set keeps their order of preference.
        for (const H264Encoder& candidate : h264EncoderCandidates())
            if (listed.contains(candidate.name)) attempts.append(candidate);
        if (attempts.isEmpty()) co_return ConvertOutcome{ConversionState::noEncoder, {}};
    } else {
        attempts.append(std::nullopt);
    }

    const auto cancelled = [&abort] { return abort && abort->cancelled(); };
    QString detail;
    for (const std::optional<H264Encoder>& encoder : std::as_const(attempts)) {
        if (cancelled()) break;
        const QStringList arguments = ffmpegArguments(encoder ? &*encoder : nullptr, input, output, plan, *probe);
        QCoro::Task<FfmpegResult> running = runner->run(arguments, probe->durationMs, onProgress, abort);
        const FfmpegResult result = co_await std::move(running);
        // Tested before the result is read, so a run ended by a cancel is not reported as stopped
        // or failed.
        if (cancelled()) break;
        // A stopped converter ends the whole conversion; the remaining encoders are not tried.
        if (result.stopped) {
            deleteConversionOutput(output);
            co_return stoppedOutcome;
        }
        if (result.exitCode == 0) {
            QCoro::Task<bool> checking = conversionLooksRight(runner, output, probe->durationMs);
            if (co_await std::move(checking)) {
                // ffmpeg creates the file with the umask's mode; a download stays the user's own,
                // as the original was.
                QFile::setPermissions(output, QFile::ReadOwner | QFile::WriteOwner);
                if (onProgress) onProgress(1.0);
                co_return ConvertOutcome{successOf(plan.kind), {}};
            }
            // Each failed attempt overwrites the detail, so the caller sees the reason of the last
            // one.
            detail = QStringLiteral("El archivo convertido no es válido");
        } else {
            detail = lastErrorLine(result.errorText);
        }
        deleteConversionOutput(output);
    }
    // Leaving the loop through a cancel skips the removal inside it, so a partial file is cleared
    // here.
    deleteConversionOutput(output);
    if (cancelled()) co_return ConvertOutcome{ConversionState::cancelled, {}};
    co_return ConvertOutcome{ConversionState::failed, detail};
}
