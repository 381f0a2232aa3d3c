#pragma once

#include <QList>
#include <QSizeF>
#include <QString>

#include <optional>

// How the picture fits the player, in list order: its own ratio letterboxed, forced 16:9,
// forced 4:3, its own ratio covering the area, stretched to the area.
enum class VideoFit { original, wide, standard, zoom, stretch };

const QList<VideoFit>& allVideoFits();
// The stored and exchanged form: the value's name.
QString videoFitName(VideoFit fit);
// The first fit whose name equals the text exactly (case matters); original otherwise.
VideoFit parseVideoFit(const std::optional<QString>& text);

// How a picture is scaled into a box: fitting inside, covering it, or filling it exactly.
enum class VideoScaling { contain, cover, fill };
QString videoScalingName(VideoScaling scaling);

// The box the video is drawn in (centred in the offered area) and the scaling inside it.
struct VideoLayout {
    QSizeF boxSize;
    VideoScaling scaling = VideoScaling::contain;

    static VideoLayout of(VideoFit fit, QSizeF area);

    // "VideoLayout(Size(1920.0, 1080.0), VideoScaling.fill)"
    QString toString() const;
    bool operator==(const VideoLayout&) const = default;
};
size_t qHash(const VideoLayout& layout, size_t seed = 0);
