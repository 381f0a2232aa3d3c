/*
 * Gives QML the video box computation: a fit name and an area go in, a map with the box size and a
 * scaling name comes out.
 */
#include "app/player/video_layouts.h"

#include <cmath>

#include "core/player/video_fit.h"

VideoLayouts* VideoLayouts::create(QQmlEngine*, QJSEngine*)
{
    return new VideoLayouts();
}

QVariantMap VideoLayouts::of(const QString& fit, qreal width, qreal height) const
{
    // NaN and infinity never reach the layout computation; both values go back unchanged.
    if (!std::isfinite(width) || !std::isfinite(height))
        return {{QStringLiteral("width"), width}, {QStringLiteral("height"), height},
                {QStringLiteral("scaling"), videoScalingName(VideoScaling::contain)}};
    const VideoLayout layout = VideoLayout::of(parseVideoFit(fit), QSizeF(width, height));
    return {{QStringLiteral("width"), layout.boxSize.width()},
            {QStringLiteral("height"), layout.boxSize.height()},
            {QStringLiteral("scaling"), videoScalingName(layout.scaling)}};
}
