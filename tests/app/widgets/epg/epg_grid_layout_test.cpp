/*
 * Checks the arithmetic and scrolling of the programme grid without drawing it. The fixture joins
 * a controller, which takes move requests and publishes the visible start, to a layout, which
 * turns times into pixels and asks for scrolling. Each scroll request is fed back through
 * scrolled(), closing the loop a scroll view would close. Moves and jumps finish in the event
 * loop, so tests wait with settled() or spinUntil() before reading the result. With the default
 * fixture an hour is 125 px, which most expected numbers build on.
 */
#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/widgets/epg/epg_grid_controller.h"
#include "app/widgets/epg/epg_grid_layout.h"
#include "tests/support/run_task.h"

namespace {

// Fixed in UTC, so the machine's time zone and clock changes cannot shift the expected hours.
const QDateTime epgLayoutRangeStart(QDate(2026, 6, 15), QTime(10, 0), Qt::UTC);
constexpr qint64 epgLayoutHour = 3'600'000;

// A layout as the grid makes it: 51.5 h of range, 8 visible hours, 1,190 px wide (a 1,000-px
// timeline), following its own scroll requests as the scroll view does.
struct EpgLayoutFixture {
    // Declared before the layout and so destroyed after it: the layout still has a live controller
    // while it goes away.
    EpgGridController controller;
    EpgGridLayout layout;
    // Starts below any clamped offset, so a test can tell that a scroll request really arrived.
    qreal contentX = -1;

    explicit EpgLayoutFixture(qreal width = 1190, qint64 span = 8 * epgLayoutHour)
    {
        // Connected before the setters run, so that a request they cause is caught as well. The
        // lambda holds this fixture's address, so the fixture must stay where it was built.
        QObject::connect(&layout, &EpgGridLayout::scrollRequested, [this](qreal x) {
            contentX = x;
            layout.scrolled(x);
        });
        layout.setController(&controller);
        layout.setRangeStart(epgLayoutRangeStart);
        // 185,400 s / 3,600 = 51.5 h.
        layout.setRangeEnd(epgLayoutRangeStart.addSecs(185'400));
        layout.setInitialStart(epgLayoutRangeStart.addSecs(2 * 3600));
        layout.setSpanMs(span);
        layout.setWidth(width);
    }
    QDateTime at(double hours) const { return epgLayoutRangeStart.addMSecs(qint64(hours * epgLayoutHour)); }
    bool settled()
    {
        // Both must be over: moving() covers animated moves, jumpPending() the jumps made without
        // animation.
        return spinUntil([this] { return !layout.moving() && !layout.jumpPending(); });
    }
};

TEST(EpgGridLayout, GeometryFollowsTheWidthAndSpan)
{
    struct Case {
        qreal width;
        qint64 spanHours;
        qreal column;
        qreal hourWidth;
    };
    // The channel column is 112 px up to a width of 559 and 190 px from 560, and the span shares
    // what remains: (1190 - 190) / 8 = 125 px an hour. At width 100 the column alone is wider than
    // the window, so the timeline is held at 1 px instead of -12.
    for (const Case c : {Case{559, 8, 112, 447.0 / 8}, Case{560, 8, 190, 370.0 / 8}, Case{1190, 8, 190, 125},
                         Case{1190, 24, 190, 1000.0 / 24}, Case{100, 4, 112, 1.0 / 4}}) {
        EpgLayoutFixture f(c.width, c.spanHours * epgLayoutHour);
        EXPECT_EQ(f.layout.channelWidth(), c.column) << c.width;
        // scale() is in pixels per millisecond, hence the factor of one hour.
        EXPECT_NEAR(f.layout.scale() * epgLayoutHour, c.hourWidth, 1e-9) << c.width;
        EXPECT_NEAR(f.layout.contentWidth(), 51.5 * c.hourWidth + c.column, 1e-6) << c.width;
        // The last offset puts the range's end at the right edge: (51.5 - 8) × 125 = 5,437.5 px
        // for the 1,190-px case.
        EXPECT_NEAR(f.layout.maxOffset(), (51.5 - c.spanHours) * c.hourWidth, 1e-6) << c.width;
        EXPECT_NEAR(f.layout.xOf(f.at(1)), c.column + c.hourWidth, 1e-6) << c.width;
    }
    // A span longer than the range: nothing to scroll.
    EpgLayoutFixture f(1190, 60 * epgLayoutHour);
    // 51.5 - 60 is negative; the offset limit stops at zero.
    EXPECT_EQ(f.layout.maxOffset(), 0);
}

TEST(EpgGridLayout, OpensAtTheInitialStartAndPublishesItAfterwards)
{
    EpgLayoutFixture f;
    // Two hours at 125 px, already in place when the setters return.
    EXPECT_EQ(f.layout.offset(), 250);
    EXPECT_EQ(f.contentX, 250);
    // The position is set at once, but the controller hears of it only later, from the event loop.
    EXPECT_FALSE(f.controller.visibleStart().isValid());
    ASSERT_TRUE(spinUntil([&] { return f.controller.visibleStart().isValid(); }));
    EXPECT_EQ(f.controller.visibleStart(), f.at(2));
}

TEST(EpgGridLayout, ControllerIsInertWithoutAGridAndLetsGoOnlyOfItsOwnGrid)
{
    EpgGridController controller;
    QSignalSpy changed(&controller, &EpgGridController::changed);
    controller.goTo(epgLayoutRangeStart);
    controller.shiftBy(std::chrono::minutes(60));
    // Requests made before a grid attaches are dropped: no position, no signal.
    EXPECT_FALSE(controller.attached());
    EXPECT_FALSE(controller.visibleStart().isValid());
    EXPECT_EQ(changed.count(), 0);

    auto first = std::make_unique<EpgGridLayout>();
    first->setController(&controller);
    EpgGridLayout second;
    second.setController(&controller);
    first.reset(); // no longer the attached one: the second stays
    EXPECT_TRUE(controller.attached());
}

TEST(EpgGridLayout, VisibleStartIsNotifiedOnlyOnANewMinute)
{
    EpgGridController controller;
    QSignalSpy changed(&controller, &EpgGridController::changed);
    // 10:01:30. Twenty seconds later is still minute 10:01, so there is one signal and the value
    // is cut to 10:01:00. Forty seconds later is 10:02:10, a new minute and the second signal.
    const QDateTime base = epgLayoutRangeStart.addSecs(90);
    controller.setVisibleStart(base);
    controller.setVisibleStart(base.addSecs(20));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(controller.visibleStart(), epgLayoutRangeStart.addSecs(60));
    controller.setVisibleStart(base.addSecs(40));
    EXPECT_EQ(changed.count(), 2);
}

TEST(EpgGridLayout, MovesAreClampedAndQuickShiftsAddUp)
{
    EpgLayoutFixture f;
    ASSERT_TRUE(spinUntil([&] { return f.controller.visibleStart().isValid(); }));
    f.controller.shiftBy(std::chrono::hours(4));
    f.controller.shiftBy(std::chrono::hours(4)); // while the first still runs
    EXPECT_TRUE(f.layout.moving());
    ASSERT_TRUE(f.settled());
    // 2 + 4 + 4 = 10: the second shift adds to the first one's target, not to the place the
    // animation had reached.
    EXPECT_EQ(f.controller.visibleStart(), f.at(10));

    f.controller.goTo(f.at(100));
    ASSERT_TRUE(f.settled());
    EXPECT_EQ(f.layout.offset(), f.layout.maxOffset());
    // A time past the end stops where the last 8 hours fill the window, at 43.5 h.
    EXPECT_EQ(f.controller.visibleStart(), f.at(51.5 - 8));
    f.controller.goTo(f.at(-5));
    ASSERT_TRUE(f.settled());
    EXPECT_EQ(f.layout.offset(), 0);
    EXPECT_EQ(f.controller.visibleStart(), f.at(0));
}

TEST(EpgGridLayout, ASpanChangeKeepsTheLeftEdgeTimeAndJumpsWithoutAnimation)
{
    EpgLayoutFixture f;
    ASSERT_TRUE(spinUntil([&] { return f.controller.visibleStart().isValid(); }));
    f.layout.scrolled(500); // 4 h in
    EXPECT_EQ(f.controller.visibleStart(), f.at(4));
    f.layout.setSpanMs(24 * epgLayoutHour);
    EXPECT_TRUE(f.layout.jumpPending());
    EXPECT_FALSE(f.layout.moving());
    ASSERT_TRUE(f.settled());
    // The same 4 hours now take 4 × 1000 / 24, about 166.7 px, so the offset must change for the
    // time to stay.
    EXPECT_NEAR(f.contentX, 4 * 1000.0 / 24, 1e-6);
    EXPECT_EQ(f.controller.visibleStart(), f.at(4));
    // A narrower window too.
    f.layout.setWidth(700);
    ASSERT_TRUE(f.settled());
    EXPECT_EQ(f.controller.visibleStart(), f.at(4));
}

TEST(EpgGridLayout, RightToLeftRunsTheScrollViewTheOtherWay)
{
    EpgLayoutFixture f;
    f.layout.setMirrored(true);
    // Mirrored, the view's position counts from the other end: 5,437.5 - 250 = 5,187.5. offset()
    // keeps its meaning, so scrolled() has to convert back.
    EXPECT_EQ(f.contentX, f.layout.maxOffset() - 250);
    f.layout.scrolled(f.layout.maxOffset() - 500);
    EXPECT_EQ(f.layout.offset(), 500);
    // A block from 1 h to 2 h, timeline at 1 h: its screen box mirrors from the right.
    const QRectF placed = f.layout.placeBlock(f.layout.xOf(f.at(5)), f.layout.xOf(f.at(6)), 500);
    EXPECT_EQ(placed.width(), 125);
    EXPECT_EQ(f.layout.trackX(500) + placed.x(), 1190 - 190 - 125 - 125);
    EXPECT_EQ(f.layout.screenX(f.layout.xOf(f.at(5)), 125, 500), 1190 - 190 - 125 - 125);
}

TEST(EpgGridLayout, BlocksClipAtTheChannelColumnAndShowByTheirWidth)
{
    EpgLayoutFixture f;
    // Edges are content positions; subtracting the offset gives screen ones. 150 to 400 at offset
    // 100 is 50 to 300, cut at the column to 190 to 300, so 110 wide. A remainder of 2 px is
    // hidden and 3 px is shown. A block starting at the window's edge, 1190, is hidden, yet one
    // starting at 1189 keeps its full 111 px, as the right side is not cut.
    struct Case {
        qreal left, right, offset;
        qreal x, width;
    };
    // Column 190, window 1190 wide.
    for (const Case c : {Case{190, 315, 0, 190, 125}, Case{150, 400, 100, 190, 110},
                         Case{150, 292, 100, 0, 0}, Case{150, 293, 100, 190, 3}, Case{200, 290, 100, 0, 0},
                         Case{1290, 1400, 100, 0, 0}, Case{1289, 1400, 100, 1189, 111}}) {
        const QRectF placed = f.layout.placeBlock(c.left, c.right, c.offset);
        EXPECT_EQ(placed.width(), c.width) << c.left << " " << c.right;
        // A hidden block has an empty box, whose position means nothing.
        if (c.width > 0) {
            EXPECT_EQ(f.layout.trackX(c.offset) + placed.x(), c.x) << c.left << " " << c.right;
        }
    }
    // Wider blocks show more, in levels 0 to 3. The steps lie between 35.9 and 40, 63 and 70, and
    // 95 and 100; the cases do not pin them closer.
    struct Detail {
        qreal width;
        int detail;
    };
    for (const Detail d : {Detail{2, 0}, Detail{35.9, 0}, Detail{40, 1}, Detail{63, 1}, Detail{70, 2},
                           Detail{95, 2}, Detail{100, 3}})
        EXPECT_EQ(EpgGridLayout::blockDetail(d.width), d.detail) << d.width;
}

TEST(EpgGridLayout, NowLineOnlyInsideTheRangeAndRightOfTheChannelColumn)
{
    EpgLayoutFixture f;
    struct Case {
        double nowHours;
        qreal offset;
        bool drawn;
    };
    // Both ends of the range are excluded, even where the line would fall inside the window. At 3
    // h it stands at 190 + 375 = 565: offset 375 brings it exactly to the column's edge, where it
    // is still drawn, and 376 puts it under the column.
    for (const Case c : {Case{-1, 0, false}, Case{0, 0, false}, Case{51.5, f.layout.maxOffset(), false},
                         Case{3, 0, true}, Case{3, 375, true}, Case{3, 376, false}}) {
        f.layout.setNow(f.at(c.nowHours));
        f.layout.scrolled(c.offset);
        EXPECT_EQ(f.layout.nowDrawn(), c.drawn) << c.nowHours << " " << c.offset;
    }
}

} // namespace
