/*
 * Maps the chosen fit to a drawing box and a scaling mode, and converts fits to and from their
 * names. Forced ratios are done by shaping the box and filling it; the other fits keep the whole
 * area and differ only in scaling.
 */
#include "video_fit.h"

#include <QHashFunctions>

const QList<VideoFit>& allVideoFits()
{
    static const QList<VideoFit> fits{VideoFit::original, VideoFit::wide, VideoFit::standard,
                                      VideoFit::zoom, VideoFit::stretch};
    return fits;
}

QString videoFitName(VideoFit fit)
{
    switch (fit) {
    case VideoFit::wide: return QStringLiteral("wide");
    case VideoFit::standard: return QStringLiteral("standard");
    case VideoFit::zoom: return QStringLiteral("zoom");
    case VideoFit::stretch: return QStringLiteral("stretch");
    case VideoFit::original: break;
    }
    return QStringLiteral("original");
}

VideoFit parseVideoFit(const std::optional<QString>& text)
{
    // Walks allVideoFits, so a new fit must be added to that list and to videoFitName before its
    // stored name can be read back.
    if (text)
        for (VideoFit fit : allVideoFits())
            if (videoFitName(fit) == *text) return fit;
    return VideoFit::original;
}

QString videoScalingName(VideoScaling scaling)
{
    switch (scaling) {
    case VideoScaling::cover: return QStringLiteral("cover");
    case VideoScaling::fill: return QStringLiteral("fill");
    case VideoScaling::contain: break;
    }
    return QStringLiteral("contain");
}

VideoLayout VideoLayout::of(VideoFit fit, QSizeF area)
{
    std::optional<double> ratio;
    if (fit == VideoFit::wide) ratio = 16.0 / 9.0;
    if (fit == VideoFit::standard) ratio = 4.0 / 3.0;
    const double w = area.width();
    const double h = area.height();
    // Takes the largest box of the forced ratio that fits the area. Wide in 1920x800 would need a
    // height of 1080, so the height rules and the box is about 1422x800; in 1000x1000 the width
    // rules and it is 1000x562.5. An area without positive sides skips this, which avoids an empty
    // or negative box, and is returned unchanged with contain.
    if (ratio && w > 0 && h > 0) {
        if (h < w / *ratio) return {QSizeF(*ratio * h, h), VideoScaling::fill};
        return {QSizeF(w, w / *ratio), VideoScaling::fill};
    }
    const VideoScaling scaling = fit == VideoFit::zoom      ? VideoScaling::cover
                                 : fit == VideoFit::stretch ? VideoScaling::fill
                                                            : VideoScaling::contain;
    return {area, scaling};
}

QString VideoLayout::toString() const
{
    return QStringLiteral("VideoLayout(Size(%1, %2), VideoScaling.%3)")
        .arg(boxSize.width(), 0, 'f', 1)
        .arg(boxSize.height(), 0, 'f', 1)
        .arg(videoScalingName(scaling));
}

size_t qHash(const VideoLayout& layout, size_t seed)
{
    return qHashMulti(seed, layout.boxSize.width(), layout.boxSize.height(), int(layout.scaling));
}
