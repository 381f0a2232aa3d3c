// Cost of the organizer's word work on live channel names: folding, word splitting and genre
// scoring of every word, as the classifier does it several times per channel.
#include <benchmark/benchmark.h>

#include "bench/support/organizer_live_generator.h"
#include "core/organize/genre_lexicon.h"
#include "core/organize/text_normalize.h"

#include <QStringList>

namespace {

// Three benchmarks read one shared list of generated names, which liveNames() builds on first use.
// One folds, one folds, splits and scores, and one splits text folded beforehand, so the cost of
// the steps can be told apart. Each ends in perName(), which adds the cost of a single name to the
// report.
constexpr int kNames = 300000;

const QStringList& liveNames()
{
    static const QStringList names = [] {
        OrganizerLiveGenerator generator(7);
        QStringList list;
        list.reserve(kNames);
        for (int i = 0; i < kNames; ++i)
            list.append(generator.next().name);
        return list;
    }();
    return names;
}

void perName(benchmark::State& state)
{
    // The rate is names in billions per second, and inverting it gives nanoseconds per name: at 30
    // ms an iteration, 0.0003 / 0.03 = 0.01, inverted 100 ns.
    state.counters["ns_per_name"] = benchmark::Counter(
        double(kNames) * 1e-9, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void foldNames(benchmark::State& state)
{
    const QStringList& names = liveNames();
    for (auto _ : state) {
        for (const QString& name : names)
            benchmark::DoNotOptimize(foldText(name));
    }
    perName(state);
}
BENCHMARK(foldNames)->Unit(benchmark::kMillisecond);

void foldSplitAndScoreNames(benchmark::State& state)
{
    const QStringList& names = liveNames();
    const GenreLexicon& lexicon = GenreLexicon::shared();
    for (auto _ : state) {
        for (const QString& name : names) {
            // The words are views that do not own their text, so the folded string must live until
            // the scoring is done.
            const QString folded = foldText(name);
            GenreScores scores{};
            forEachWord(folded, [&](QStringView word) { lexicon.score(word, 2, scores); });
            benchmark::DoNotOptimize(scores);
        }
    }
    perName(state);
}
BENCHMARK(foldSplitAndScoreNames)->Unit(benchmark::kMillisecond);

void wordsOfNames(benchmark::State& state)
{
    // Folded ahead of the timed loop, so that only the splitting is measured.
    QStringList folded;
    for (const QString& name : liveNames())
        folded.append(foldText(name));
    for (auto _ : state) {
        for (const QString& name : folded)
            benchmark::DoNotOptimize(wordsOf(name));
    }
    perName(state);
}
BENCHMARK(wordsOfNames)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
