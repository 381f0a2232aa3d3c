#include "core/models/channel_builder.h"

#include <QList>
#include <gtest/gtest.h>

#include <thread>

// Entries carved out of a builder's arena outlive the builder and one another in any order,
// on any thread, and an entry too big for a block still gets its own memory.
TEST(EntryArena, EntriesOutliveTheirBuilderInAnyOrder)
{
    QList<ChannelPtr> entries;
    {
        ChannelBuilder builder;
        for (int i = 0; i < 20000; ++i) {
            ChannelFields f;
            f.name = QStringLiteral("Canal %1 ñ").arg(i);
            f.url = QStringLiteral("http://host/live/u/p/%1.ts").arg(i);
            if (i % 7 == 0) f.logo = QStringLiteral("http://host/logo/%1.png").arg(i);
            if (i == 5000) f.name = QString(400000, QLatin1Char('x')); // larger than any block
            entries.append(builder.build(f));
        }
    }
    // Every other entry goes on this thread, the rest on another one.
    QList<ChannelPtr> kept;
    for (qsizetype i = 0; i < entries.size(); i += 2)
        kept.append(entries[i]);
    std::thread other([moved = std::move(entries)]() mutable { moved.clear(); });
    other.join();
    ASSERT_EQ(kept.size(), 10000);
    EXPECT_EQ(kept[1]->name(), QStringLiteral("Canal 2 ñ"));
    EXPECT_EQ(kept[1]->url(), QStringLiteral("http://host/live/u/p/2.ts"));
    EXPECT_EQ(kept[2500]->name().size(), 400000);
    EXPECT_EQ(kept.last()->url(), QStringLiteral("http://host/live/u/p/19998.ts"));
    EXPECT_EQ(kept[7]->logo(), QStringLiteral("http://host/logo/14.png"));
}

// A builder told of a big list takes its blocks from the ones made ahead of use; one told of far
// more entries than come (a damaged count) makes a few blocks ahead at most, and goes at once.
TEST(EntryArena, BlocksMadeAheadHoldEntriesLikeAnyOther)
{
    for (const auto& [expected, built] : {std::pair<quint64, int>{200000, 200000}, {quint64(1) << 40, 3}}) {
        QList<ChannelPtr> entries;
        {
            ChannelBuilder builder;
            builder.expect(expected);
            for (int i = 0; i < built; ++i) {
                ChannelFields f;
                f.name = QStringLiteral("Canal %1").arg(i);
                f.url = QStringLiteral("http://host/live/u/p/%1.ts").arg(i);
                entries.append(builder.build(f));
            }
        }
        ASSERT_EQ(entries.size(), built);
        for (int i = 0; i < built; i += 997) {
            EXPECT_EQ(entries[i]->name(), QStringLiteral("Canal %1").arg(i));
            EXPECT_EQ(entries[i]->url(), QStringLiteral("http://host/live/u/p/%1.ts").arg(i));
        }
        EXPECT_EQ(entries.last()->name(), QStringLiteral("Canal %1").arg(built - 1));
    }
}
