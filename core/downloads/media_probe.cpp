#include "core/downloads/media_probe.h"

#include <QRegularExpression>

#include "core/util/ascii_case.h"

namespace {

// "3.456" as 3456, rounded to the nearest millisecond (halves up), without binary fractions.
qint64 probeMilliseconds(const QString& seconds)
{
    const qsizetype dot = seconds.indexOf(u'.');
    const QString whole = dot < 0 ? seconds : seconds.left(dot);
    const QString fraction = dot < 0 ? QString() : seconds.mid(dot + 1);
    qint64 ms = whole.toLongLong() * 1000;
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
    static const QRegularExpression durationPattern(QStringLiteral(
        R"(Duration: (\d+):(\d+):(\d+(?:\.\d+)?)(?:, start: [\d.\-]+)?(?:, bitrate: (\d+) kb/s)?)"));
    static const QRegularExpression streamLine(
        QStringLiteral(R"(^\s*Stream #\d+:\d+(?:\[[^\]]*\])?(?:\([^)]*\))?(?:\[[^\]]*\])?: )"
                       R"((Video|Audio|Subtitle): ([\w\-]+)(?: \(([^)]*)\))?(.*)$)"),
        QRegularExpression::MultilineOption);
    static const QRegularExpression pixelPattern(
        QStringLiteral(R"(,\s*((?:yuvj?|nv|p0|gray|rgb|bgr|gbr|argb|bgra|pal8)[a-z0-9]*))"));
    static const QRegularExpression sizePattern(QStringLiteral(R"(\b(\d{2,5})x(\d{2,5})\b)"));

    MediaProbe probe;
    if (const QRegularExpressionMatch input = inputLine.match(text); input.hasMatch()) {
        for (const QString& part : input.captured(1).split(u','))
            probe.containers.append(part.trimmed());
    }
    if (const QRegularExpressionMatch duration = durationPattern.match(text); duration.hasMatch()) {
        probe.durationMs = duration.captured(1).toLongLong() * 3600000 +
                           duration.captured(2).toLongLong() * 60000 +
                           probeMilliseconds(duration.captured(3));
    }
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
