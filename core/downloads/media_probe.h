#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct ProbedAudio {
    QString codec; // lower case
    friend bool operator==(const ProbedAudio&, const ProbedAudio&) = default;
};

struct ProbedSubtitle {
    QString codec; // lower case
    friend bool operator==(const ProbedSubtitle&, const ProbedSubtitle&) = default;
};

// What the converter says of a media file: all the conversion plan looks at.
struct MediaProbe {
    QStringList containers;            // as the input line lists them; empty when absent
    std::optional<QString> videoCodec; // first video stream that is not an attached picture
    std::optional<QString> pixelFormat;
    std::optional<int> height;
    QList<ProbedAudio> audio;
    QList<ProbedSubtitle> subtitles;
    std::optional<qint64> durationMs;

    bool isMp4Container() const { return containers.contains(QStringLiteral("mp4")); }

    friend bool operator==(const MediaProbe&, const MediaProbe&) = default;
};

// Reads the converter's description of its input (the error stream of "-i <file>"); none when it
// names no container, no video and no audio (an unreadable file).
std::optional<MediaProbe> parseFfmpegProbe(const QString& text);
