/*
 * Checks the pure layout function behind the wrapping row: given item sizes, a width and a
 * direction, it must return each item's position and the size taken.
 */
#include <gtest/gtest.h>

#include "app/widgets/wrap_row.h"

TEST(WrapRow, RunsSitAtTheEndEdgeInReadingOrder)
{
    const struct {
        const char* name;
        QList<QSizeF> sizes;
        qreal width;
        bool mirrored;
        QList<QPointF> positions;
        QSizeF size;
    } cases[] = {
        {"one run, end aligned, centred vertically",
         {{80, 44}, {100, 52}},
         400,
         false,
         {{210, 4}, {300, 0}},
         {190, 52}},
        {"mirrored: first item at the right, run at the left",
         {{80, 44}, {100, 52}},
         400,
         true,
         {{110, 4}, {0, 0}},
         {190, 52}},
        {"wraps: each run end aligned, rows 8 apart",
         {{150, 52}, {150, 52}, {120, 44}},
         320,
         false,
         {{10, 0}, {170, 0}, {200, 60}},
         {310, 104}},
        {"an item wider than the row gets a run of its own",
         {{500, 40}, {60, 40}},
         300,
         false,
         {{0, 0}, {240, 48}},
         {500, 88}},
        {"nothing", {}, 300, false, {}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Items are 10 apart and rows 8. In the first case 80 + 10 + 100 is 190, so the run starts
        // at 400 - 190 = 210, and the 44-high item drops (52 - 44) / 2 = 4.
        const WrapPlacement placement = layoutWrapRow(c.sizes, c.width, 10, 8, c.mirrored);
        EXPECT_EQ(placement.positions, c.positions);
        EXPECT_EQ(placement.size, c.size);
    }
}
