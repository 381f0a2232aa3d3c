/*
 * Checks that a playlist hands every caller the same catalog, sorted from its channels or passed
 * in ready-made, and that a renamed channel copy carries its other fields over. A small helper
 * turns a name, a URL and an optional group into a channel for the playlist tests. Catalogs are
 * compared by address, so a second build with equal contents would still fail.
 */
#include <gtest/gtest.h>

#include "core/models/playlist.h"

#include <QtConcurrent/QtConcurrentMap>

namespace {

ChannelPtr entry(const char* name, const char* url, std::optional<QString> group = std::nullopt)
{
    ChannelFields c;
    c.name = QString::fromUtf8(name);
    c.url = QString::fromUtf8(url);
    c.group = std::move(group);
    return Channel::create(c);
}

} // namespace

TEST(Playlist, BuildsItsCatalogOnceFromAnyThread)
{
    QList<ChannelPtr> channels;
    // Even indexes get a live URL and odd ones a movie URL, 1000 of each. The even indexes 0, 2,
    // 4, 6, 8, 10 and 12 give remainders 0, 2, 4, 6, 1, 3 and 5, so the live half alone covers all
    // seven groups.
    for (int i = 0; i < 2000; ++i)
        channels.append(entry("n", i % 2 ? "http://h/movie/u/p/1.mkv" : "http://h/live/u/p/1.ts",
                              QStringLiteral("G%1").arg(i % 7)));
    const auto playlist =
        std::make_shared<const Playlist>(channels, 3, QStringList{QStringLiteral("http://g")});
    EXPECT_EQ(playlist->omitted(), 3);

    // The eight list values are ignored and only set the number of calls. Nothing has asked for
    // the catalog before this, so the first access itself may come from several threads at once.
    const QList<const Catalog*> seen =
        QtConcurrent::blockingMapped(QList<int>(8, 0), [&](int) { return &playlist->catalog(); });
    for (const Catalog* c : seen)
        EXPECT_EQ(c, &playlist->catalog());
    EXPECT_EQ(playlist->catalog().live.size(), 1000);
    EXPECT_EQ(playlist->catalog().movies.size(), 1000);
    EXPECT_EQ(playlist->catalog().liveCategories.size(), 7);
}

TEST(Playlist, KeepsAGivenCatalog)
{
    auto given = std::make_shared<Catalog>();
    given->live.append(entry("only", "http://h/a"));
    // The only channel has a movie URL while the given catalog holds just a live entry, so an
    // empty movie list proves the channels were not sorted into it.
    const Playlist playlist({entry("x", "http://h/movie/u/p/1.mkv")}, 0, {}, {}, {}, given);
    EXPECT_EQ(&playlist.catalog(), given.get());
    EXPECT_TRUE(playlist.catalog().movies.isEmpty());
}

TEST(Channel, WithNameAndGroupKeepsEveryOtherField)
{
    ChannelFields fields;
    fields.name = QStringLiteral("Old");
    fields.url = QStringLiteral("http://h/live/u/p/1.ts");
    fields.tvgId = QStringLiteral("old.id");
    fields.tvgName = fields.name;
    fields.logo = QStringLiteral("http://h/logo.png");
    fields.group = QStringLiteral("News");
    fields.number = 7;
    fields.catchup = std::make_shared<CatchupInfo>(CatchupInfo{QStringLiteral("shift"), 3, std::nullopt});
    fields.headers.insert(QStringLiteral("User-Agent"), QStringLiteral("UA"));
    fields.country = QStringLiteral("ES");
    fields.language = QStringLiteral("Spanish");
    const ChannelPtr original = Channel::create(fields);

    // An absent group clears the old one instead of meaning "leave it as it is".
    const ChannelPtr renamed = original->withNameAndGroup(QStringLiteral("New"), std::nullopt);
    EXPECT_NE(renamed.get(), original.get());
    EXPECT_EQ(renamed->name(), QStringLiteral("New"));
    EXPECT_FALSE(renamed->group());
    EXPECT_EQ(renamed->url(), original->url());
    EXPECT_EQ(renamed->tvgId(), original->tvgId());
    // tvgName held the same text as the old name, yet it does not follow the rename.
    EXPECT_EQ(renamed->tvgName(), QStringLiteral("Old"));
    EXPECT_EQ(renamed->logo(), original->logo());
    EXPECT_EQ(renamed->number(), 7);
    ASSERT_TRUE(renamed->catchup());
    // Compares the pointed-to values, so the copy may share the catch-up data or own an equal one.
    EXPECT_EQ(*renamed->catchup(), *original->catchup());
    EXPECT_EQ(renamed->headers(), original->headers());
    EXPECT_EQ(renamed->country(), original->country());
    EXPECT_EQ(renamed->language(), original->language());
    EXPECT_EQ(original->withNameAndGroup(QStringLiteral("N"), QStringLiteral("Sports"))->group(),
              QStringLiteral("Sports"));
}
