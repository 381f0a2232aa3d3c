/*
 * Checks where the two animated miniatures place their parts, with no window or painting. Each
 * test asks a free function for the frame at a size and a time t, then compares its rectangles
 * with fractions of the 320 × 200 area. The still frame at t = 0.3 pins exact values; the ends of
 * the loop pin the index ranges.
 */
#include <gtest/gtest.h>

#include "app/widgets/home_view_preview_geometry.h"

// The still frame shown when animations are off: t = 0.3.
TEST(HomeViewPreviewGeometry, TheStillFrameOfTheClassicMiniature)
{
    const ClassicPreviewFrame frame = classicPreviewFrame(320, 200, 0.3);
    EXPECT_EQ(frame.category, 0);
    // 0.3 of an eight-row loop is 2.4: row 2, with 0.4 left over as its progress.
    EXPECT_EQ(frame.row, 2);
    EXPECT_NEAR(frame.progress, 0.4, 1e-9);
    EXPECT_NEAR(frame.progressFill.width(), 0.4 * frame.progressTrack.width(), 1e-9);
    EXPECT_DOUBLE_EQ(frame.categoryBox.top(), 0.12 * 200);
    EXPECT_DOUBLE_EQ(frame.rows.at(2).top(), 0.12 * 200 + 2 * (0.10 + 0.005) * 200);
    // The preview keeps 16:9 between the list and the right margin.
    EXPECT_NEAR(frame.preview.height(), frame.preview.width() * 9 / 16, 1e-9);
    EXPECT_NEAR(frame.preview.right(), 320 - 0.02 * 320, 1e-9);
}

TEST(HomeViewPreviewGeometry, TheStillFrameOfTheGalleryMiniature)
{
    const EnhancedPreviewFrame frame = enhancedPreviewFrame(320, 200, 0.3);
    EXPECT_EQ(frame.focused, 1);
    // The second card of the strip carries the ring, 2 outside its edges.
    const QRectF second = frame.upperCards.at(2);
    // Focus 1 falls on index 2 of the strip, one pitch in from the clip's left edge.
    EXPECT_DOUBLE_EQ(second.left(), frame.shelfClip.left() + frame.pitch);
    EXPECT_EQ(frame.focusRing, second.adjusted(-2, -2, 2, 2));
    EXPECT_NEAR(frame.lowerShift, 0.6 * frame.pitch, 1e-9);
    EXPECT_NEAR(frame.upperCards.at(1).left() - frame.lowerCards.at(1).left(), 0.6 * frame.pitch, 1e-9);
}

TEST(HomeViewPreviewGeometry, TheLoopWrapsAtItsEnds)
{
    // 0.999999 is just before the wrap, where an index one too high would show.
    for (const double t : {0.0, 0.999999}) {
        const ClassicPreviewFrame classic = classicPreviewFrame(320, 200, t);
        EXPECT_GE(classic.row, 0);
        EXPECT_LE(classic.row, 7);
        EXPECT_LE(classic.category, 2);
        const EnhancedPreviewFrame gallery = enhancedPreviewFrame(320, 200, t);
        EXPECT_LE(gallery.focused, 5);
        EXPECT_LT(gallery.lowerShift, gallery.pitch);
    }
}
