/*
 * Checks that a guide filter packed into byte lists unpacks to the same filter, and that the
 * filter derived from playlist channels holds the right ids and names. Sets travel as text with
 * line feeds between the members, so an empty set and an absent one must stay distinct on both
 * sides.
 */
#include "core/epg/epg_filter.h"

#include <gtest/gtest.h>

TEST(EpgFilter, PacksAndUnpacks)
{
    const EpgFilter empty{QSet<QString>{}, QSet<QString>{}, {}, {}};
    const PackedEpgFilter packedEmpty = empty.pack();
    EXPECT_EQ(packedEmpty.ids, QByteArray());
    EXPECT_EQ(EpgFilter::unpack(packedEmpty).ids, QSet<QString>{}); // not a set holding ""
    EXPECT_EQ(EpgFilter::unpack(packedEmpty).names, QSet<QString>{});

    // A default filter has no sets, and it must not pack like the empty sets above, which give
    // present but empty bytes.
    const EpgFilter absent;
    EXPECT_FALSE(absent.pack().ids);
    EXPECT_FALSE(EpgFilter::unpack(absent.pack()).names);

    const EpgFilter filter{QSet<QString>{"BBC1.uk", "a\nb", "Ñ"}, QSet<QString>{"bbcone"},
                           EpgTime::fromMicros(5), EpgTime::fromMicros(9)};
    const EpgFilter back = EpgFilter::unpack(filter.pack());
    EXPECT_EQ(back.ids, (QSet<QString>{"BBC1.uk", "a", "b", "Ñ"})); // a member with a line feed splits
    EXPECT_EQ(back.names, QSet<QString>{"bbcone"});
    EXPECT_EQ(back.from, EpgTime::fromMicros(5));
    EXPECT_EQ(back.to, EpgTime::fromMicros(9));
}

TEST(EpgFilter, PacksAPlaylistsEntries)
{
    const auto entry = [](QString name, std::optional<QString> id, std::optional<QString> tvgName) {
        ChannelFields c;
        c.name = std::move(name);
        c.tvgId = std::move(id);
        c.tvgName = std::move(tvgName);
        return Channel::create(c);
    };
    const PackedEpgFilter packed =
        packedEpgFilterFor({entry("BBC One HD", "BBC1.uk", "BBC One"), entry("Первый", {}, {}),
                            entry("bbc one", "BBC1.uk", {}), entry("La 1", "la1.es", "TVE 1")},
                           EpgTime::fromMicros(1), {});
    const EpgFilter filter = EpgFilter::unpack(packed);
    EXPECT_EQ(filter.ids, (QSet<QString>{"BBC1.uk", "la1.es"}));
    EXPECT_EQ(filter.names, (QSet<QString>{"bbcone", "la1", "tve1"})); // empty keys left out
    // The two members BBC1.uk and la1.es need a single separator, so a count of 1 also shows that
    // no line feed trails the list.
    EXPECT_EQ(packed.ids->count('\n'), 1);                             // each member once
    EXPECT_EQ(packed.from, EpgTime::fromMicros(1));
    EXPECT_FALSE(packed.to);
}
