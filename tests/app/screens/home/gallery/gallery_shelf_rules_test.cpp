/*
 * Checks the pure functions behind a gallery shelf: which arrows and chip fades a scroll offset
 * calls for, where a page step lands, when the groups chip appears and which groups a typed query
 * keeps. Each test passes plain values and compares the result, so the tests share no state and
 * can run in any order.
 */
#include <gtest/gtest.h>

#include "app/screens/home/gallery/gallery_shelf_rules.h"

TEST(GalleryShelfRules, ArrowsFollowTheOffset)
{
    const struct {
        std::optional<qreal> offset;
        qreal maxExtent;
        GalleryShelfArrows arrows;
    } cases[] = {
        {std::nullopt, 500, {false, false}}, // not laid out yet
        {0, 0, {false, false}},              // every card fits
        {0, 500, {false, true}},             // at the start
        {1, 500, {false, true}},
        {1.5, 500, {true, true}},
        {499.5, 500, {true, false}}, // at the end
        {500, 500, {true, false}},
    };
    for (const auto& c : cases) {
        // An offset without a value is traced as -1, which no case uses.
        SCOPED_TRACE(c.offset.value_or(-1));
        EXPECT_EQ(galleryShelfArrows(c.offset, c.maxExtent), c.arrows);
    }
}

TEST(GalleryShelfRules, PagingMovesByMostOfAViewportWithinTheList)
{
    // A step is 0.85 of the viewport: 0 + 850. From 2500 the sum 3350 is cut to 3000, and from 400
    // the step back to -450 is cut to 0.
    EXPECT_DOUBLE_EQ(galleryShelfPageTarget(0, 1, 1000, 3000), 850);
    // Less than 0.85 of a viewport left: exactly to the end, and back to the start.
    EXPECT_DOUBLE_EQ(galleryShelfPageTarget(2500, 1, 1000, 3000), 3000);
    EXPECT_DOUBLE_EQ(galleryShelfPageTarget(400, -1, 1000, 3000), 0);
    EXPECT_DOUBLE_EQ(galleryShelfPageTarget(1000, -1, 1000, 3000), 150);
}

TEST(GalleryShelfRules, ChipFadesAndTheGroupsChip)
{
    // Unlike the arrows, an offset that is not known yet counts as the start, so the trailing fade
    // already shows.
    EXPECT_EQ(galleryChipFades(std::nullopt, 300), (GalleryChipFades{false, true}));
    EXPECT_EQ(galleryChipFades(0, 300), (GalleryChipFades{false, true}));
    EXPECT_EQ(galleryChipFades(2, 300), (GalleryChipFades{true, true}));
    EXPECT_EQ(galleryChipFades(300, 300), (GalleryChipFades{true, false}));
    EXPECT_EQ(galleryChipFades(0, 0), (GalleryChipFades{false, false}));
    EXPECT_FALSE(galleryShowsGroupsChip(6));
    EXPECT_TRUE(galleryShowsGroupsChip(7));
}

TEST(GalleryShelfRules, GroupsMatchTheTrimmedQueryWithoutCase)
{
    const QList<GalleryChipEntry> entries{{"Movies", 1}, {"Sports HD", 2}, {"Más deportes", 3}};
    EXPECT_EQ(galleryGroupMatches(entries, u"  sPoRt "), (QList<GalleryChipEntry>{{"Sports HD", 2}}));
    EXPECT_EQ(galleryGroupMatches(entries, u"   "), entries);
    EXPECT_EQ(galleryGroupMatches(entries, u"MÁS"), (QList<GalleryChipEntry>{{"Más deportes", 3}}));
    EXPECT_TRUE(galleryGroupMatches(entries, u"news").isEmpty());
}
