#include <gtest/gtest.h>

#include "core/epg/byte_key_map.h"
#include "tests/core/epg/colliding_keys.h"

#include <set>

// Keys made to share one slot under a known hash spread out under the map's seeded hash, and
// the map still finds every one of them.
TEST(ByteKeyMap, KeysMadeForAKnownHashSpreadOut)
{
    const std::vector<std::string> keys = colliding_keys::keysSharingUnseededHash(2000);
    std::set<std::uint64_t> known;
    std::set<std::uint64_t> seeded;
    for (const std::string& key : keys) {
        known.insert(colliding_keys::unseededHash(key));
        seeded.insert(hashBytes(key));
    }
    ASSERT_EQ(known.size(), 1u); // they do collide under the known hash
    EXPECT_EQ(seeded.size(), keys.size());

    ByteKeyMap<std::uint32_t> map;
    for (size_t i = 0; i < keys.size(); ++i)
        ASSERT_TRUE(map.insertCopy(keys[i], std::uint32_t(i)));
    for (size_t i = 0; i < keys.size(); ++i) {
        const std::uint32_t* found = map.find(keys[i]);
        ASSERT_NE(found, nullptr);
        EXPECT_EQ(*found, std::uint32_t(i));
    }
}

TEST(ByteKeyMap, HashDependsOnTheSeed)
{
    EXPECT_NE(hashBytes("la1.es", 1), hashBytes("la1.es", 2));
    EXPECT_EQ(hashBytes("la1.es"), hashBytes("la1.es", QHashSeed::globalSeed()));
}
