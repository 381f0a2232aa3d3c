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
