/*
 * Checks LiveCopies, which holds either one channel or a run of channels inside a shared block,
 * through copies, moves and assignments between the two forms. The channels are compared as
 * pointers, so equal lists mean the very same channel objects.
 */
#include <gtest/gtest.h>

#include "core/organize/live_copies.h"

#include <memory>
#include <vector>

namespace {

ChannelPtr liveCopiesChannel(int i)
{
    ChannelFields fields;
    fields.name = QStringLiteral("Canal %1").arg(i);
    fields.url = QStringLiteral("http://panel.test/live/u/p/%1.ts").arg(i);
    return Channel::create(fields);
}

QList<ChannelPtr> liveCopiesList(const LiveCopies& copies)
{
    return QList<ChannelPtr>(copies.begin(), copies.end());
}

} // namespace

TEST(LiveCopies, HoldOneOrManyCopiesThroughCopiesMovesAndTheirOwnersEnd)
{
    const QList<ChannelPtr> three = {liveCopiesChannel(1), liveCopiesChannel(2), liveCopiesChannel(3)};
    LiveCopies many;
    {
        // Only this scope names the block; once it ends, the block lives through the LiveCopies
        // made from it, whose pointer and count refer to its storage.
        auto block = std::make_shared<std::vector<ChannelPtr>>(three.begin(), three.end());
        many = LiveCopies(block, block->data(), 3);
    }
    // The block lives on in the copies that point into it.
    EXPECT_EQ(liveCopiesList(many), three);
    EXPECT_EQ(many.first(), three[0]);
    EXPECT_EQ(many[2], three[2]);

    const LiveCopies one(three[1]);
    EXPECT_EQ(one.size(), 1);
    EXPECT_EQ(one.first(), three[1]);
    EXPECT_TRUE(LiveCopies().isEmpty());
    EXPECT_EQ(LiveCopies(QList<ChannelPtr>{three[0], three[2]}).toList(), (QList<ChannelPtr>{three[0], three[2]}));

    LiveCopies copied = many;
    // The copy is made before the move, so both share the block while the source ends up empty.
    LiveCopies moved = std::move(many);
    EXPECT_TRUE(many.isEmpty()); // NOLINT(bugprone-use-after-move): a moved-from list is empty
    EXPECT_EQ(liveCopiesList(copied), three);
    EXPECT_EQ(liveCopiesList(moved), three);

    // Assignments between the two forms, and onto itself.
    copied = one;
    EXPECT_EQ(liveCopiesList(copied), QList<ChannelPtr>{three[1]});
    copied = moved;
    EXPECT_EQ(liveCopiesList(copied), three);
    LiveCopies& same = copied;
    copied = same;
    EXPECT_EQ(liveCopiesList(copied), three);
    moved = LiveCopies(three[0]);
    EXPECT_EQ(liveCopiesList(moved), QList<ChannelPtr>{three[0]});
    // An assignment that failed to let go of its earlier channel, as when copied held `one`, would
    // make this 4.
    EXPECT_EQ(three[1].use_count(), 3); // the list, `one` and the block `copied` keeps
}
