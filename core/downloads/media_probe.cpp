#include "core/downloads/media_probe.h"

#include <QRegularExpression>

#include "core/util/ascii_case.h"

namespace {

// Longer than any file could play: a larger figure is a damaged header, read as unknown.
constexpr qint64 probeLongestHours = 100000;

// ffmpeg's own "  Duration: H:MM:SS.frac" line of the first input, as milliseconds (fractions
// rounded to the nearest millisecond, halves up); none when absent, not available or absurd.
// Only the line at its own indentation counts: the input's tags are printed before it, deeper
// in, and may say anything.
std::optional<qint64> probeDurationMs(const QString& text, qsizetype from)
{
    static const QRegularExpression durationLine(
        QStringLiteral(R"(^  Duration: (?:(\d{1,7}):([0-5]\d):([0-5]\d)(?:\.(\d+))?|N/A))"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression nextSection(QStringLiteral(R"(^(?:Input|Output) #)"),
                                                QRegularExpression::MultilineOption);
    const QRegularExpressionMatch duration = durationLine.match(text, from);
    if (!duration.hasMatch() || duration.capturedLength(1) == 0) return std::nullopt;
    // A line past the next input's or output's heading belongs to that one.
    if (const QRegularExpressionMatch next = nextSection.match(text, from);
        next.hasMatch() && next.capturedStart() < duration.capturedStart())
        return std::nullopt;
    const qint64 hours = duration.captured(1).toLongLong();
    if (hours > probeLongestHours) return std::nullopt;
    qint64 ms = hours * 3600000 + duration.captured(2).toLongLong() * 60000 +
                duration.captured(3).toLongLong() * 1000;
    const QStringView fraction = duration.capturedView(4);
    for (int i = 0; i < 3; ++i)
        ms += (i < fraction.size() ? fraction[i].digitValue() : 0) * (i == 0 ? 100 : i == 1 ? 10 : 1);
    if (fraction.size() > 3 && fraction[3].digitValue() >= 5) ++ms;
    return ms;
}

} // namespace

std::optional<MediaProbe> parseFfmpegProbe(const QString& text)
{
    static const QRegularExpression inputLine(
        QStringLiteral(R"(^Input #\d+, ([^,]+(?:,[a-z0-9_]+)*), from )"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression streamLine(
        QStringLiteral(R"(^\s*Stream #\d+:\d+(?:\[[^\]]*\])?(?:\([^)]*\))?(?:\[[^\]]*\])?: )"
                       R"((Video|Audio|Subtitle): ([\w\-]+)(?: \(([^)]*)\))?(.*)$)"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression pixelPattern(
        QStringLiteral(R"(,\s*((?:yuvj?|nv|p0|gray|rgb|bgr|gbr|argb|bgra|pal8)[a-z0-9]*))"));
    static const QRegularExpression sizePattern(QStringLiteral(R"(\b(\d{2,5})x(\d{2,5})\b)"));

    MediaProbe probe;
    qsizetype afterInput = 0;
    if (const QRegularExpressionMatch input = inputLine.match(text); input.hasMatch()) {
        for (const QString& part : input.captured(1).split(u','))
            probe.containers.append(part.trimmed());
        afterInput = input.capturedEnd();
    }
    probe.durationMs = probeDurationMs(text, afterInput);
    QRegularExpressionMatchIterator streams = streamLine.globalMatch(text);
    while (streams.hasNext()) {
        const QRegularExpressionMatch stream = streams.next();
        const QString kind = stream.captured(1);
        const QString codec = asciiLowerCased(stream.captured(2));
        const QString rest = stream.captured(4);
        if (kind == QLatin1String("Video")) {
            if (rest.contains(QLatin1String("attached pic")) || probe.videoCodec) continue;
            probe.videoCodec = codec;
            if (const QRegularExpressionMatch pixel = pixelPattern.match(rest); pixel.hasMatch())
                probe.pixelFormat = pixel.captured(1);
            if (const QRegularExpressionMatch size = sizePattern.match(rest); size.hasMatch())
                probe.height = size.captured(2).toInt();
        } else if (kind == QLatin1String("Audio")) {
            probe.audio.append(ProbedAudio{codec});
        } else {
            probe.subtitles.append(ProbedSubtitle{codec});
        }
    }
    if (probe.containers.isEmpty() && !probe.videoCodec && probe.audio.isEmpty()) return std::nullopt;
    return probe;
}
