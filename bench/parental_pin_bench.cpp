// One PIN derivation (5001 HMAC-SHA256 rounds): it runs on the UI thread for every PIN
// attempt, so it should stay well under 5 ms.
#include "core/parental/parental_pin.h"

#include <benchmark/benchmark.h>

namespace {

void BM_PinDerivation(benchmark::State& state)
{
    const QString salt = QStringLiteral("0123456789ABCDEF0123456789ABCDEF");
    for (auto _ : state)
        benchmark::DoNotOptimize(ParentalPin::derive(QStringLiteral("12345678"), salt));
}
BENCHMARK(BM_PinDerivation)->Unit(benchmark::kMillisecond);

void BM_PinVerify(benchmark::State& state)
{
    const PinHash stored = ParentalPin::create(QStringLiteral("1234"));
    for (auto _ : state)
        benchmark::DoNotOptimize(ParentalPin::verify(QStringLiteral("4321"), stored));
}
BENCHMARK(BM_PinVerify)->Unit(benchmark::kMillisecond);

} // namespace
BENCHMARK_MAIN();
