#include <QSignalSpy>
#include <gtest/gtest.h>

#include "app/widgets/epg/epg_grid_focus.h"
#include "app/theme/app_theme.h"
#include "app/widgets/epg/epg_row_blocks.h"
#include "app/widgets/epg/epg_row_boxes.h"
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

TEST_F(EpgRowBlocksTest, OnlyTheVisibleWindowAndAQuarterViewportEitherSideAreMadeAndSlidAsItScrolls)
{
    blocks.setRow(1);
    // Window 0..1190 widened by a quarter of the 1,000-px timeline: blocks starting before 1,440 px.
    EXPECT_EQ(blocks.blocks().size(), 20);
    QSignalSpy resets(&blocks, &QAbstractItemModel::modelReset);
    QSignalSpy removed(&blocks, &QAbstractItemModel::rowsRemoved);
    const int made = blocks.rebuilds();
    layout.scrolled(200); // blocks starting before 1,640 px come in at the end
    EXPECT_EQ(blocks.blocks().first().programme.title, "0");
    EXPECT_EQ(blocks.blocks().size(), 24);
    // A jump to the window 3,020..4,210 shares nothing: the same delegates take its blocks.
    const int addedBefore = blocks.added();
    layout.scrolled(3020);
    EXPECT_EQ(blocks.blocks().first().programme.title, "41");
    EXPECT_EQ(blocks.blocks().size(), 28);
    EXPECT_EQ(blocks.added(), addedBefore + 4);
    EXPECT_EQ(blocks.rowCount(), 28);
    // Back a little: two come in at the start, two past the margin's end leave.
    layout.scrolled(2900);
    EXPECT_EQ(blocks.blocks().first().programme.title, "39");
    EXPECT_EQ(blocks.blocks().last().programme.title, "66");
    for (qsizetype i = 1; i < blocks.blocks().size(); ++i)
        EXPECT_EQ(blocks.blocks()[i].left, blocks.blocks()[i - 1].right);
    // Back and forth at the margin's edge lists and drops the blocks there in the row's items:
    // none is made.
    const int added = blocks.added();
    layout.scrolled(3020);
    layout.scrolled(2900);
    layout.scrolled(3020);
    EXPECT_EQ(blocks.added(), added + 6);
    EXPECT_EQ(blocks.blocks().first().programme.title, "41");
    EXPECT_EQ(blocks.blocks().size(), 28);
    EXPECT_EQ(blocks.rowCount(), 28);
    EXPECT_EQ(blocks.rebuilds(), made);
    EXPECT_EQ(resets.count(), 0);

    // Places: the block under the column edge (3,210 px) is clipped there, those wholly under
    // the column or past the right edge (4,210 px) are not drawn.
    const auto placed = [&](const QString& title) {
        for (const EpgRowBlocks::Block& block : blocks.blocks())
            if (block.programme.title == title) return block;
        return EpgRowBlocks::Block();
    };
    EXPECT_EQ(placed("47").placeWidth, 0);
    EXPECT_EQ(placed("48").placeX, 3210);
    EXPECT_EQ(placed("48").placeWidth, 42.5);
    EXPECT_EQ(placed("48").detail, 1);
    EXPECT_EQ(placed("49").placeX, 3252.5);
    EXPECT_EQ(placed("49").detail, 1);
    EXPECT_EQ(placed("64").placeWidth, 62.5);
    EXPECT_EQ(placed("65").placeWidth, 0);

    // The clock within the same minute remakes nothing; a new row takes the same delegates.
    blocks.setNow(epgBlocksAt(1.5).addSecs(20));
    EXPECT_EQ(blocks.rebuilds(), made);
    blocks.setRow(0);
    EXPECT_TRUE(blocks.blocks().isEmpty()); // nothing of row 0 between 20.6 h and 34.2 h
    EXPECT_TRUE(blocks.hasProgrammes());
    // It keeps a few spare delegates, showing nothing.
    EXPECT_EQ(blocks.rowCount(), EpgRowBlocks::spareSlots);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(blocks.data(blocks.index(0), EpgRowBlocks::PlaceWidthRole).toReal(), 0);
    EXPECT_EQ(blocks.data(blocks.index(0), EpgRowBlocks::TitleRole).toString(), "");
    layout.scrolled(0);
    ASSERT_EQ(blocks.blocks().size(), 2);
    QSignalSpy changed(&blocks, &QAbstractItemModel::dataChanged);
    blocks.setRow(1);
    EXPECT_EQ(changed.count(), 1); // the two blocks made for row 0 show row 1's first two
    layout.scrolled(10);
    ASSERT_EQ(blocks.blocks().size(), 21);
    EXPECT_EQ(blocks.blocks()[0].placeX, 190 + 10);
    EXPECT_EQ(blocks.blocks()[0].placeWidth, 52.5);
    EXPECT_EQ(resets.count(), 0);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(blocks.rowCount(), 21);
}

TEST_F(EpgRowBlocksTest, BlocksKeepTheirSlotWhileListedAndComersTakeFreedOnes)
{
    blocks.setRow(1);
    QSignalSpy removed(&blocks, &QAbstractItemModel::rowsRemoved);
    qsizetype most = 0;
    QHash<qint64, int> slotOf; // programme start -> slot, while listed
    const auto check = [&](const char* where) {
        SCOPED_TRACE(where);
        most = std::max(most, blocks.blocks().size());
        QHash<qint64, int> now;
        QSet<int> taken;
        for (qsizetype i = 0; i < blocks.blocks().size(); ++i) {
            const EpgRowBlocks::Block& block = blocks.blocks()[i];
            const int slot = blocks.slotsOfBlocks()[i];
            const qint64 start = block.programme.start.millis();
            if (slotOf.contains(start)) {
                EXPECT_EQ(slot, slotOf[start]) << block.programme.title.toStdString();
            }
            EXPECT_FALSE(taken.contains(slot));
            taken.insert(slot);
            now.insert(start, slot);
            const QModelIndex at = blocks.index(slot);
            EXPECT_EQ(blocks.data(at, EpgRowBlocks::TitleRole).toString(), block.programme.title);
            EXPECT_EQ(blocks.data(at, EpgRowBlocks::PlaceXRole).toReal(), block.placeX);
            EXPECT_EQ(blocks.data(at, EpgRowBlocks::PlaceWidthRole).toReal(), block.placeWidth);
        }
        // What no block holds shows nothing.
        for (int slot = 0; slot < blocks.rowCount(); ++slot) {
            if (taken.contains(slot)) continue;
            EXPECT_EQ(blocks.data(blocks.index(slot), EpgRowBlocks::PlaceWidthRole).toReal(), 0);
            EXPECT_EQ(blocks.tipAt(slot), "");
        }
        slotOf = now;
    };
    // Through the whole range by 24 px a step, back by 70, then a jump home.
    for (qreal x = 0; x < layout.maxOffset(); x += 24) {
        layout.scrolled(x);
        check("forwards");
    }
    for (qreal x = layout.maxOffset(); x > 0; x -= 70) {
        layout.scrolled(x);
        check("backwards");
    }
    slotOf.clear();
    layout.scrolled(0);
    check("home");
    EXPECT_EQ(blocks.rowCount(), most);
    EXPECT_EQ(removed.count(), 0);
    // Another channel with far fewer blocks: they take the first slots and the row keeps a few
    // spare ones.
    slotOf.clear();
    blocks.setRow(0);
    check("another channel");
    ASSERT_EQ(blocks.blocks().size(), 2);
    EXPECT_EQ(blocks.slotsOfBlocks(), (QList<int>{0, 1}));
    EXPECT_EQ(blocks.rowCount(), 2 + EpgRowBlocks::spareSlots);
    EXPECT_EQ(removed.count(), 1);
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

TEST_F(EpgRowBlocksTest, BoxesKeepTheirGapAndShowLiveHoveredAndFocusedBlocks)
{
    blocks.setRow(0); // "Before" from the range start (190 px) to 315 px, "Live" to 440 px
    EpgRowBoxes boxes;
    boxes.setHeight(72);
    boxes.setBlocks(&blocks);
    const QColor highlight(200, 40, 160);
    const QColor ink(240, 240, 250);
    const QColor outline(90, 90, 120);
    boxes.setHighlight(highlight);
    boxes.setInk(ink);
    boxes.setOutline(outline);
    const EpgBoxLook plain{QRectF(191, 5, 123, 62), withOpacity(ink, 0.05), withOpacity(outline, 0.8), 1};
    const EpgBoxLook live{QRectF(316, 5, 123, 62), withOpacity(highlight, 0.22), highlight, 1};
    EXPECT_EQ(boxes.looks(), (QList<EpgBoxLook>{plain, live}));

    // Hovered and focused: the focus frames a box only on the row that has it.
    boxes.setHoveredIndex(0);
    boxes.setFocusedStart(epgBlocksAt(1));
    EpgBoxLook hovered = plain;
    hovered.fill = withOpacity(ink, 0.10);
    EXPECT_EQ(boxes.looks(), (QList<EpgBoxLook>{hovered, live}));
    boxes.setFocusShown(true);
    EpgBoxLook focused = live;
    focused.frame = ink;
    focused.frameWidth = 2;
    EXPECT_EQ(boxes.looks(), (QList<EpgBoxLook>{hovered, focused}));

    // Scrolled by a box and a half: the first has no place and no box, the live one is cut at
    // the channel column (377.5 px).
    layout.scrolled(187.5);
    ASSERT_EQ(boxes.looks().size(), 1);
    EXPECT_EQ(boxes.looks()[0].rect, QRectF(378.5, 5, 60.5, 62));
}

} // namespace
