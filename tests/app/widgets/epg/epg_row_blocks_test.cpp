#include <gtest/gtest.h>

#include "app/widgets/epg/epg_grid_focus.h"
#include "app/widgets/epg/epg_row_blocks.h"
#include "tests/app/widgets/epg/epg_grid_test_rows.h"

namespace {

const QDateTime epgBlocksRange(QDate(2026, 6, 15), QTime(10, 0), Qt::UTC);

QDateTime epgBlocksAt(double hours)
{
    return epgBlocksRange.addMSecs(qint64(hours * 3'600'000));
}

// Channel "edges" has programmes over both ends of the range and a one-minute one; "halves" a
// programme every half hour across the range; "logoless" takes its logo from the guide; "none"
// is not in the guide.
class EpgRowBlocksTest : public ::testing::Test {
protected:
    EpgTestRows rows{{epgTestChannel("Edges", "edges", " http://logo.test/edges.png "),
                      epgTestChannel("Halves", "halves"), epgTestChannel("Logoless", "logoless"),
                      epgTestChannel("None")}};
    EpgGridLayout layout;
    EpgRowBlocks blocks;

    void SetUp() override
    {
        layout.setRangeStart(epgBlocksRange);
        layout.setRangeEnd(epgBlocksRange.addSecs(185'400));
        layout.setInitialStart(epgBlocksRange);
        layout.setSpanMs(8 * 3'600'000);
        layout.setWidth(1190); // 125 px an hour after the 190-px column
        blocks.setLayout(&layout);
        blocks.setRows(&rows);
        blocks.setGuide(guide());
        blocks.setNow(epgBlocksAt(1.5));
    }

    static EpgGuidePtr guide()
    {
        QList<Programme> halves;
        for (int i = 0; i < 103; ++i)
            halves.append(
                epgTestProgramme(epgBlocksAt(i * 0.5), epgBlocksAt(i * 0.5 + 0.5), QString::number(i)));
        EpgProgrammeLists lists{
            {"edges",
             {epgTestProgramme(epgBlocksAt(-2), epgBlocksAt(1), "Before"),
              epgTestProgramme(epgBlocksAt(1), epgBlocksAt(2), "Live"),
              epgTestProgramme(epgBlocksAt(2), epgBlocksAt(2 + 1.0 / 60), "Blip"),
              epgTestProgramme(epgBlocksAt(50), epgBlocksAt(60), "After")}},
            {"halves", halves},
            {"logoless", {}},
        };
        return std::make_shared<EpgGuide>(
            QList<EpgChannel>{
                EpgChannel{"edges", {"Edges"}, std::nullopt}, EpgChannel{"halves", {"Halves"}, std::nullopt},
                EpgChannel{"logoless", {"Logoless"}, QStringLiteral("http://logo.test/guide.png")}},
            lists);
    }
};

TEST_F(EpgRowBlocksTest, BlocksAreClippedToTheRangeAndTinyOnesLeftOut)
{
    rows.remindersAt.insert(epgBlocksAt(1).toMSecsSinceEpoch());
    blocks.setRow(0);
    ASSERT_EQ(blocks.blocks().size(), 2); // "After" lies beyond the built window, "Blip" is 2 px
    EXPECT_EQ(blocks.blocks()[0].left, 190);
    EXPECT_EQ(blocks.blocks()[0].right, 190 + 125);
    EXPECT_FALSE(blocks.blocks()[0].live);
    EXPECT_TRUE(blocks.blocks()[1].live);
    EXPECT_TRUE(blocks.blocks()[1].reminder);
    EXPECT_FALSE(blocks.blocks()[0].reminder);
    EXPECT_EQ(blocks.logoUrl(), "http://logo.test/edges.png");

    layout.scrolled(layout.maxOffset());
    ASSERT_EQ(blocks.blocks().size(), 1);
    EXPECT_EQ(blocks.blocks()[0].programme.title, "After");
    EXPECT_EQ(blocks.blocks()[0].right, layout.contentWidth());
    EXPECT_TRUE(blocks.hasProgrammes());
}

TEST_F(EpgRowBlocksTest, OnlyTheVisibleWindowAndAViewportEitherSideAreMadeAndRemadeAtTheMargin)
{
    blocks.setRow(1);
    // Window 0..1190 widened by the 1,000-px timeline: blocks starting before 2,190 px.
    EXPECT_EQ(blocks.blocks().size(), 32);
    const int made = blocks.rebuilds();
    const int resets = blocks.resets();
    layout.scrolled(900); // still inside the built margin
    EXPECT_EQ(blocks.rebuilds(), made);
    layout.scrolled(1100);
    EXPECT_EQ(blocks.rebuilds(), made + 1);
    EXPECT_EQ(blocks.blocks().first().programme.title, "0");
    EXPECT_EQ(blocks.blocks().size(), 50); // three viewports of 62.5-px blocks
    layout.scrolled(3000);
    EXPECT_NE(blocks.blocks().first().programme.title, "0");
    EXPECT_EQ(blocks.resets(), resets); // scrolling slides the blocks both windows share
    for (qsizetype i = 1; i < blocks.blocks().size(); ++i)
        EXPECT_EQ(blocks.blocks()[i].left, blocks.blocks()[i - 1].right);
    // The clock within the same minute remakes nothing.
    const int before = blocks.rebuilds();
    blocks.setNow(epgBlocksAt(1.5).addSecs(20));
    EXPECT_EQ(blocks.rebuilds(), before);
}

TEST_F(EpgRowBlocksTest, LogoFallsBackToTheGuideAndUnknownChannelsHaveNoProgrammes)
{
    blocks.setRow(2);
    EXPECT_EQ(blocks.logoUrl(), "http://logo.test/guide.png");
    EXPECT_FALSE(blocks.hasProgrammes());
    blocks.setRow(3);
    EXPECT_EQ(blocks.logoUrl(), "");
    EXPECT_FALSE(blocks.hasProgrammes());
    EXPECT_EQ(blocks.rowCount(), 0);
    blocks.setGuide(EpgGuidePtr());
    blocks.setRow(0);
    EXPECT_FALSE(blocks.hasProgrammes());
    EXPECT_EQ(blocks.logoUrl(), "http://logo.test/edges.png");
}

TEST_F(EpgRowBlocksTest, KeyboardMovesAlongTimeAndAcrossRows)
{
    EpgGridFocus focus;
    focus.setLayout(&layout);
    focus.setRows(&rows);
    focus.setGuide(guide());
    layout.scrolled(125 * 1.25); // left edge at 1:15
    focus.enter();
    EXPECT_EQ(focus.row(), 0);
    EXPECT_EQ(focus.start(), epgBlocksAt(1)); // under the left edge
    EXPECT_TRUE(focus.move(1, 0));
    EXPECT_EQ(focus.start(), epgBlocksAt(2));
    EXPECT_TRUE(focus.move(0, 1)); // the row below, same time
    EXPECT_EQ(focus.row(), 1);
    EXPECT_EQ(focus.start(), epgBlocksAt(2));
    EXPECT_TRUE(focus.move(-1, 0));
    EXPECT_EQ(focus.start(), epgBlocksAt(1.5));
    EXPECT_TRUE(focus.move(0, -1)); // back up: the programme under 1:30
    EXPECT_EQ(focus.start(), epgBlocksAt(1));
    EXPECT_TRUE(focus.move(-1, 0));
    EXPECT_EQ(focus.start(), epgBlocksAt(-2));
    EXPECT_TRUE(focus.move(-1, 0)); // from the first programme to the channel cell
    EXPECT_TRUE(focus.onChannel());
    EXPECT_FALSE(focus.move(-1, 0));
    EXPECT_FALSE(focus.move(0, -1));
    EXPECT_TRUE(focus.move(0, 1));
    EXPECT_TRUE(focus.move(0, 1));
    EXPECT_TRUE(focus.move(0, 1));
    EXPECT_EQ(focus.row(), 3);
    EXPECT_FALSE(focus.move(0, 1)); // the last row
    EXPECT_TRUE(focus.move(1, 0));  // nothing to go to in a row without programmes
    EXPECT_TRUE(focus.onChannel());
}

} // namespace
