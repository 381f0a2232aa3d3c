/*
 * Checks that a list's scroll offset is remembered under a key and put back after something has
 * covered the list. A fake list reports its moves through notifyMoved(), while queued frame work
 * and a fake clock let the test decide when each jump happens. The usual path is show, scroll,
 * freeze, a shorter layout that pushes the offset down, then restore: one jump comes at the next
 * frame and a second when restoreWindow ends. The order matters, since moves made while frozen or
 * by the program inside the window must not replace the recorded offset.
 */
#include <gtest/gtest.h>

#include <vector>

#include "app/screens/home/scroll_memory.h"
#include "tests/support/fake_player_clock.h"

using namespace std::chrono_literals;

namespace {

// A list the test lays out and scrolls, as the program or as the user.
class ScrollMemoryTestList : public ScrollTarget {
public:
    double offset = 0;
    double extent = 5000;
    // True just while scroll() reports a user's move; the memory reads it through userScrolling()
    // during notifyMoved().
    bool user = false;
    // Counts jumpTo() calls, not the moves made through scroll(), so it shows what the memory
    // itself did.
    int jumps = 0;
    // Not owned. It is null before show() and after hide(), and jumpTo() then reports nothing.
    ScrollPosition* position = nullptr;

    double scrollOffset() const override { return offset; }
    double maxScrollExtent() const override { return extent; }
    bool userScrolling() const override { return user; }
    // Does not clamp to the extent, so a jump to 1200 in a list of 400 would show up as an offset
    // of 1200 and fail the test.
    void jumpTo(double to) override
    {
        ++jumps;
        offset = to;
        if (position) position->notifyMoved();
    }

    void show(ScrollMemory& memory, const QString& key)
    {
        position = memory.of(key);
        position->attach(this);
        // A list shown again may be shorter than when it was left, so the remembered offset is cut
        // to the present extent.
        offset = std::min(position->initialOffset(), extent);
    }
    void hide()
    {
        position->detach(this);
        position = nullptr;
    }
    void scroll(double to, bool byUser)
    {
        // The flag has to be set before notifyMoved(), which is when it is read, and cleared
        // after, so that later jumps do not pass for the user's.
        user = byUser;
        offset = std::min(to, extent);
        position->notifyMoved();
        user = false;
    }
    // A new layout: the extent changes and the offset stays inside it.
    void layOut(double newExtent)
    {
        extent = newExtent;
        // Shrinking moves the list, growing does not: from 1200, an extent of 400 gives offset
        // 400, and a later extent of 3000 leaves it at 400.
        if (offset > extent) scroll(extent, false);
    }
};

} // namespace

class ScrollMemoryTest : public ::testing::Test {
protected:
    std::shared_ptr<FakePlayerClock> clock = std::make_shared<FakePlayerClock>();
    std::vector<std::function<void()>> frames;
    // Built after clock and frames, which it uses, and destroyed before them; keep this order of
    // members.
    ScrollMemory memory{clock, [this](std::function<void()> work) { frames.push_back(std::move(work)); }};
    ScrollMemoryTestList list;
    const QString key = QStringLiteral("grid-a-live-all");

    void frame()
    {
        // The queue is emptied before the work runs, so work that asks for another frame waits for
        // the next call instead of growing the vector being walked.
        auto due = std::move(frames);
        frames.clear();
        for (auto& work : due)
            work();
    }
};

TEST_F(ScrollMemoryTest, AListLaidOutShorterUnderThePlayerComesBackWhenItsExtentAllows)
{
    struct Case {
        const char* name;
        double extentAtFrame;
        double extentAtWindowEnd;
        double afterFrame;
        double atEnd;
    };
    // In the second case the frame finds an extent of 400, so the offset stays at 400; the extent
    // is 3000 by the window's end, and the second jump reaches 1200.
    for (const Case& c :
         {Case{"at the first jump", 3000, 3000, 1200, 1200}, Case{"at the second jump", 400, 3000, 400, 1200},
          Case{"at neither", 400, 400, 400, 400}}) {
        // A memory for each case, hiding the fixture's one, so no offset or window carries over.
        ScrollMemory memory(clock, [this](std::function<void()> work) { frames.push_back(std::move(work)); });
        ScrollMemoryTestList shown;
        shown.show(memory, key);
        shown.scroll(1200, true);
        memory.freeze();
        shown.layOut(400);
        // The layout moved the list to 400, but a frozen memory keeps the 1200.
        EXPECT_EQ(memory.recorded(key), 1200.0) << c.name;

        memory.restore();
        shown.layOut(c.extentAtFrame);
        frame();
        EXPECT_EQ(shown.offset, c.afterFrame) << c.name;
        shown.layOut(c.extentAtWindowEnd);
        clock->advance(ScrollMemory::restoreWindow);
        EXPECT_EQ(shown.offset, c.atEnd) << c.name;
        EXPECT_FALSE(memory.restoring()) << c.name;
        // Still remembered until the list next moves.
        EXPECT_EQ(memory.recorded(key), 1200.0) << c.name;
        shown.scroll(300, false);
        EXPECT_EQ(memory.recorded(key), 300.0) << c.name;
    }
}

TEST_F(ScrollMemoryTest, HalfAPixelOrLessIsLeftAlone)
{
    list.show(memory, key);
    list.scroll(1200, true);
    for (const auto& [offset, jumps] : {std::pair{1200.5, 0}, std::pair{1199.5, 0}, std::pair{1200.6, 1}}) {
        memory.freeze();
        // Set directly, without notifyMoved(), so the memory learns of the difference only when it
        // compares offsets.
        list.offset = offset;
        list.jumps = 0;
        memory.restore();
        frame();
        EXPECT_EQ(list.jumps, jumps) << offset;
        // Lets this round's window run out, so that its second jump cannot count in the next
        // round.
        clock->advance(ScrollMemory::restoreWindow);
    }
}

TEST_F(ScrollMemoryTest, AUserScrollInTheWindowIsKeptAndRecorded)
{
    list.show(memory, key);
    list.scroll(1200, true);
    memory.freeze();
    list.layOut(400);
    memory.restore();
    frame();
    list.layOut(3000);
    // A program's move in the window is not recorded; the user's is, and cancels the second jump.
    clock->advance(500ms);
    list.scroll(100, false);
    EXPECT_EQ(memory.recorded(key), 1200.0);
    clock->advance(500ms);
    list.scroll(800, true);
    EXPECT_TRUE(memory.userMoved());
    EXPECT_EQ(memory.recorded(key), 800.0);
    const int jumps = list.jumps;
    // 1800 ms since the restore in all, which is past the window, so a second jump that was still
    // pending would have happened by now.
    clock->advance(800ms);
    EXPECT_EQ(list.jumps, jumps);
    EXPECT_EQ(list.offset, 800.0);
    EXPECT_FALSE(memory.restoring());
}

TEST_F(ScrollMemoryTest, ANewKeyStartsAtZeroAndANeverScrolledListIsLeftWhereItIs)
{
    ScrollPosition* fresh = memory.of(QStringLiteral("portada-a-live"));
    EXPECT_EQ(fresh->initialOffset(), 0.0);
    list.show(memory, QStringLiteral("historial-live"));
    memory.freeze();
    // With nothing recorded for the key there is no offset to go back to; treating that as 0 would
    // pull the list from 250 to the top.
    list.offset = 250;
    memory.restore();
    frame();
    clock->advance(ScrollMemory::restoreWindow);
    EXPECT_EQ(list.offset, 250.0);
    EXPECT_EQ(list.jumps, 0);
    EXPECT_FALSE(memory.recorded(QStringLiteral("historial-live")));
}

TEST_F(ScrollMemoryTest, AnAttachedControllerIsKeptAndAListBackOnScreenStartsAtItsLastOffset)
{
    list.show(memory, key);
    ScrollPosition* first = list.position;
    // While a list is attached, the same key has to give the same object, or the list would report
    // to a position the memory no longer follows.
    EXPECT_EQ(memory.of(key), first);
    list.scroll(640, true);
    list.hide();

    ScrollMemoryTestList again;
    again.show(memory, key);
    EXPECT_NE(again.position, nullptr);
    EXPECT_EQ(again.position->initialOffset(), 640.0);
    EXPECT_EQ(again.offset, 640.0);
}

TEST_F(ScrollMemoryTest, TwoQuickOpenAndCloseCyclesLeaveOnlyTheLastWindowsSecondJump)
{
    list.show(memory, key);
    list.scroll(1200, true);

    memory.freeze();
    memory.restore();
    frame();
    clock->advance(500ms);
    memory.freeze();
    clock->advance(100ms);
    memory.restore();
    frame();
    // A layout in the window moves the list; the first window's end does not bring it back.
    list.layOut(300);
    list.layOut(3000);
    // Now 1800 ms after the first restore but 1200 ms after the second, so just the second window
    // is still open.
    clock->advance(1200ms);
    EXPECT_EQ(list.offset, 300.0);
    EXPECT_TRUE(memory.restoring());
    clock->advance(600ms);
    EXPECT_EQ(list.offset, 1200.0);
    EXPECT_FALSE(memory.restoring());

    // A freeze in a window ends it without the second jump.
    memory.restore();
    frame();
    // The layout to 200 that follows is not undone, and no timer is left behind.
    memory.freeze();
    list.layOut(200);
    clock->advance(ScrollMemory::restoreWindow);
    EXPECT_EQ(list.offset, 200.0);
    EXPECT_EQ(clock->pendingTimers(), 0);
}

TEST_F(ScrollMemoryTest, DisposingCancelsThePendingJumps)
{
    list.show(memory, key);
    list.scroll(1200, true);
    memory.freeze();
    list.layOut(400);
    list.layOut(3000);
    memory.restore();
    memory.dispose();
    EXPECT_EQ(clock->pendingTimers(), 0);
    // The frame work queued by restore() still runs after dispose(), and has to do nothing.
    frame();
    EXPECT_EQ(list.jumps, 0);
    EXPECT_EQ(list.offset, 400.0);
}
