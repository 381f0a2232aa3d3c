/*
 * Checks the geometry behind moving focus with arrow keys: which candidate box an arrow picks from
 * a focused box, and the ring drawn round the focus. Both work on plain rectangles, so no window
 * is opened and expected values can be worked out by hand. Each direction case runs twice, as
 * written and mirrored, and the mirrored run needs both helpers, one for the boxes and one for the
 * arrow.
 */
#include <gtest/gtest.h>

#include "app/tv/tv_directional_move.h"
#include "app/tv/tv_focus_ring.h"

namespace {

// QRectF::right() is x plus width, so the old right edge becomes the new left one: in a width of
// 1000, a box from 100 to 200 lands at 800 to 900. One reaching past the width goes negative, as
// 140 to 1140 becomes -140 to 860.
QRectF tvMirrored(const QRectF& box, qreal width)
{
    return QRectF(width - box.right(), box.top(), box.width(), box.height());
}

TvDirection tvMirrored(TvDirection direction)
{
    if (direction == TvDirection::left) return TvDirection::right;
    if (direction == TvDirection::right) return TvDirection::left;
    return direction;
}

} // namespace

TEST(TvDirectionalMove, PicksTheNearestItemBeyondTheEdge)
{
    const QRectF from(100, 100, 100, 100);
    const struct {
        const char* name;
        TvDirection direction;
        QList<QRectF> candidates;
        // Index into `candidates`, empty when nothing qualifies. In the off-the-line case, index 0
        // starts 20 past the right edge but spans 330 to 430 vertically, clear of the focused 100
        // to 200, so index 1 wins from 220 away.
        std::optional<qsizetype> expected;
    } cases[] = {
        {"next in the row", TvDirection::right, {{250, 100, 100, 100}, {400, 100, 100, 100}}, 0},
        {"nothing that way", TvDirection::left, {{250, 100, 100, 100}, {100, 250, 100, 100}}, std::nullopt},
        {"straight ahead beats a closer one off the line",
         TvDirection::right,
         {{220, 330, 100, 100}, {420, 110, 100, 100}},
         1},
        {"below, nearest column", TvDirection::down, {{400, 260, 100, 100}, {130, 300, 100, 100}}, 1},
        {"above", TvDirection::up, {{100, 300, 100, 100}, {90, -60, 120, 100}}, 1},
        // A focused tile grows a little and overlaps its neighbour.
        {"overlapping neighbour", TvDirection::right, {{196, 100, 100, 100}}, 0},
        {"not what lies inside", TvDirection::right, {{150, 120, 30, 30}}, std::nullopt},
        {"not what encloses", TvDirection::down, {{0, 0, 400, 400}}, std::nullopt},
        // A dialog's full-width option right below a small button beats one further down in line.
        {"a wide element straight ahead",
         TvDirection::down,
         {{100, 400, 100, 100}, {140, 220, 1000, 60}},
         1},
        {"a rail item to the side",
         TvDirection::left,
         {{0, 0, 60, 60}, {0, 120, 60, 60}, {0, 300, 60, 60}},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(tvNearestInDirection(from, c.direction, c.candidates), c.expected);
        // The same screen laid out right to left: the mirrored arrow finds the same item.
        QList<QRectF> mirrored;
        for (const QRectF& box : c.candidates)
            mirrored.append(tvMirrored(box, 1000));
        EXPECT_EQ(tvNearestInDirection(tvMirrored(from, 1000), tvMirrored(c.direction), mirrored),
                  c.expected);
    }
}

TEST(TvDirectionalMove, KnowsTheArrowKeys)
{
    EXPECT_EQ(tvDirectionOfKey(Qt::Key_Left), TvDirection::left);
    EXPECT_EQ(tvDirectionOfKey(Qt::Key_Down), TvDirection::down);
    EXPECT_EQ(tvDirectionOfKey(Qt::Key_Return), std::nullopt);
}

TEST(TvFocusRing, SurroundsTheFocusButNotFieldsOrWholeScreens)
{
    // 95 % of this root is 1824 by 1026. A focus of 1825 by 1027 passes both and gets no ring,
    // while 1900 by 1000 passes only the width and keeps one.
    const QSizeF root(1920, 1080);
    const struct {
        const char* name;
        QRectF focused;
        bool textField;
        // The ring lies 5 outside the focus on every side: x 100 becomes 95 and width 300 becomes
        // 310.
        std::optional<QRectF> ring;
    } cases[] = {
        {"a card", {100, 200, 300, 400}, false, QRectF(95, 195, 310, 410)},
        {"fills the screen", {10, 20, 1900, 1040}, false, std::nullopt},
        {"wide but not tall", {10, 20, 1900, 1000}, false, QRectF(5, 15, 1910, 1010)},
        {"just over 95 % both ways", {0, 0, 1825, 1027}, false, std::nullopt},
        {"a text field", {100, 200, 300, 40}, true, std::nullopt},
        {"not laid out", {0, 0, 0, 0}, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(TvFocusRing::around(c.focused, root, c.textField), c.ring);
    }
    EXPECT_EQ(TvFocusRing::color(), QColor(0xFF, 0x5F, 0xC8));
    EXPECT_EQ(TvFocusRing::color().alpha(), 255);
    EXPECT_EQ(TvFocusRing::borderWidth, 4);
    EXPECT_EQ(TvFocusRing::radius, 14);
}
