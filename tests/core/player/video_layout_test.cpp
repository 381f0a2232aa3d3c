/*
 * Covers how a fit mode and the available area give the video's box and scaling, and how fit modes
 * are stored by name. The box is the largest one of the mode's shape that the area holds, or the
 * whole area for modes without a fixed shape.
 */
#include <gtest/gtest.h>

#include "core/player/video_fit.h"

TEST(VideoLayoutTest, BoxAndScaling)
{
    // Wide is 16:9 and standard 4:3: a width of 1000 gives 1000 * 9 / 16 = 562.5, a height of 1080
    // gives 1080 * 4 / 3 = 1440. An area without width keeps its size and falls back to contain.
    const struct {
        VideoFit fit;
        QSizeF area;
        QSizeF box;
        VideoScaling scaling;
    } rows[] = {
        {VideoFit::wide, {1920, 1080}, {1920, 1080}, VideoScaling::fill},
        {VideoFit::wide, {1000, 1000}, {1000, 562.5}, VideoScaling::fill},
        {VideoFit::standard, {1920, 1080}, {1440, 1080}, VideoScaling::fill},
        {VideoFit::standard, {800, 1000}, {800, 600}, VideoScaling::fill},
        {VideoFit::wide, {0, 500}, {0, 500}, VideoScaling::contain},
        {VideoFit::zoom, {1280, 720}, {1280, 720}, VideoScaling::cover},
        {VideoFit::original, {1280, 720}, {1280, 720}, VideoScaling::contain},
        {VideoFit::stretch, {1280, 720}, {1280, 720}, VideoScaling::fill},
    };
    for (const auto& row : rows) {
        const VideoLayout layout = VideoLayout::of(row.fit, row.area);
        SCOPED_TRACE(layout.toString().toStdString());
        EXPECT_DOUBLE_EQ(layout.boxSize.width(), row.box.width());
        EXPECT_DOUBLE_EQ(layout.boxSize.height(), row.box.height());
        EXPECT_EQ(layout.scaling, row.scaling);
    }
    EXPECT_EQ(VideoLayout::of(VideoFit::wide, {1000, 1000}).toString(),
              "VideoLayout(Size(1000.0, 562.5), VideoScaling.fill)");
}

TEST(VideoFitTest, NamesParseExactly)
{
    EXPECT_EQ(parseVideoFit(QStringLiteral("zoom")), VideoFit::zoom);
    EXPECT_EQ(parseVideoFit(QStringLiteral("Zoom")), VideoFit::original);
    EXPECT_EQ(parseVideoFit(QStringLiteral("bigger")), VideoFit::original);
    EXPECT_EQ(parseVideoFit(std::nullopt), VideoFit::original);
    // Each name must lead back to its own mode, or a saved choice would be lost.
    for (VideoFit fit : allVideoFits()) EXPECT_EQ(parseVideoFit(videoFitName(fit)), fit);
}
