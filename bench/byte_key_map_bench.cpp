// The guide's id and name tables (ByteKeyMap) filled with 40,000 keys: ordinary channel ids,
// and keys made to share one slot under a known unseeded hash, which a crafted guide could
// carry. Both should cost about the same.
#include "core/epg/byte_key_map.h"
#include "tests/core/epg/colliding_keys.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kKeys = 40000;

std::vector<std::string> ordinaryIds()
{
    std::vector<std::string> ids;
    ids.reserve(kKeys);
    for (int i = 0; i < kKeys; ++i)
        ids.push_back("channel" + std::to_string(i) + ".example.tv");
    return ids;
}

void fill(benchmark::State& state, const std::vector<std::string>& keys)
{
    for (auto _ : state) {
        ByteKeyMap<std::uint32_t> map;
        for (size_t i = 0; i < keys.size(); ++i)
            map.insertView(keys[i], std::uint32_t(i));
        size_t found = 0;
        for (const std::string& key : keys)
            found += map.contains(key) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * std::int64_t(keys.size()));
}

void BM_ByteKeyMapOrdinaryIds(benchmark::State& state)
{
    static const std::vector<std::string> keys = ordinaryIds();
    fill(state, keys);
}
BENCHMARK(BM_ByteKeyMapOrdinaryIds)->Unit(benchmark::kMillisecond);

void BM_ByteKeyMapCraftedIds(benchmark::State& state)
{
    static const std::vector<std::string> keys = colliding_keys::keysSharingUnseededHash(kKeys);
    fill(state, keys);
}
BENCHMARK(BM_ByteKeyMapCraftedIds)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
