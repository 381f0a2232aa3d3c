// Organizing the live channels of a big provider list: classified beforehand, with a thousand
// edits of each kind, on one core; then the categories of each dimension; and the memory the
// organization keeps per entry.
#include <QThreadPool>
#include <benchmark/benchmark.h>

#include "bench/support/playlist_generator.h"
#include "bench/support/process_memory.h"
#include "core/models/library_keys.h"
#include "core/organize/channel_classifier.h"
#include "core/organize/live_organizer.h"

#include <random>

namespace {

constexpr int kOrganizedChannels = 300000;
constexpr int kEditsPerKind = 1000;

struct OrganizerBenchInput {
    QList<ChannelPtr> channels;
    ChannelProfileList profiles;
    ChannelEdits edits;
};

const OrganizerBenchInput& organizerInput()
{
    static const OrganizerBenchInput input = [] {
        OrganizerBenchInput made;
        made.channels = generateChannels(PlaylistGeneratorOptions{
            .entries = kOrganizedChannels, .liveShare = 1.0, .movieShare = 0, .organizerLive = true});
        made.profiles = classifyChannels(made.channels);
        std::mt19937 random(5);
        const auto anyKey = [&] {
            return contentKey(*made.channels[qsizetype(random() % quint32(made.channels.size()))]);
        };
        const QString dimensions[] = {"genre", "country", "language", "quality"};
        for (int i = 0; i < kEditsPerKind; ++i) {
            made.edits =
                made.edits.withRename(anyKey(), QStringLiteral("Mine %1").arg(i))
                    .withHidden(anyKey(), true)
                    .withMove(anyKey(), dimensions[i % 4], QStringLiteral("text:Group %1").arg(i % 20))
                    .withSeparated(anyKey(), {anyKey()}, std::nullopt)
                    .withMerge(anyKey(), anyKey());
        }
        return made;
    }();
    return input;
}

void organizeLiveList(benchmark::State& state)
{
    const OrganizerBenchInput& input = organizerInput();
    qsizetype entries = 0;
    for (auto _ : state) {
        const LiveOrganizationPtr organization =
            organizeLive(input.channels, input.edits, {}, QStringLiteral("MX"), input.profiles);
        entries = organization->entries().size() + organization->hiddenEntries().size();
        benchmark::DoNotOptimize(organization);
    }
    state.counters["channels"] = double(input.channels.size());
    state.counters["entries"] = double(entries);
    state.counters["edits"] = double(input.edits.count());
}
// Several runs: the first one also pays for fresh pages, which later runs find in the heap.
BENCHMARK(organizeLiveList)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

// What an organization holds once built, beyond the channels and profiles it was made from.
void organizationResidentBytes(benchmark::State& state)
{
    const OrganizerBenchInput& input = organizerInput();
    double perEntry = 0;
    double perChannel = 0;
    double keyMapPerEntry = 0;
    double heapPerEntry = 0;
    for (auto _ : state) {
        const qint64 before = resetPeakMemory();
        const qint64 heapBefore = heapBytesInUse();
        LiveOrganizationPtr organization =
            organizeLive(input.channels, input.edits, {}, QStringLiteral("MX"), input.profiles);
        // What the run hands to a worker to free is not the organization's.
        QThreadPool::globalInstance()->waitForDone();
        // Trimmed again, so what the run freed is not counted.
        const qint64 held = resetPeakMemory() - before;
        const qint64 heapHeld = heapBytesInUse() - heapBefore;
        const qsizetype entries = organization->entries().size() + organization->hiddenEntries().size();
        perEntry = double(held) / double(entries);
        perChannel = double(held) / double(input.channels.size());
        heapPerEntry = double(heapHeld) / double(entries);
        keyMapPerEntry = double(organization->keyMapBytes()) / double(entries);
        state.PauseTiming();
        organization.reset();
        state.ResumeTiming();
    }
    state.counters["bytes_per_entry"] = perEntry;
    // The heap blocks it holds, whichever thread made them: resident pages miss what lands in
    // pages a helper thread's arena already held.
    state.counters["heap_bytes_per_entry"] = heapPerEntry;
    state.counters["bytes_per_channel"] = perChannel;
    // Parts of it: the key map, and each entry's record and pointer (its visible or hidden list).
    state.counters["key_map_bytes_per_entry"] = keyMapPerEntry;
    state.counters["entry_record_bytes"] = double(sizeof(LiveEntry) + sizeof(LiveEntryPtr));
}
BENCHMARK(organizationResidentBytes)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void categoriesOfDimension(benchmark::State& state)
{
    const ChannelDimension dimension = ChannelDimension(state.range(0));
    const OrganizerBenchInput& input = organizerInput();
    const LiveOrganizationPtr organization =
        organizeLive(input.channels, input.edits, {}, QStringLiteral("MX"), input.profiles);
    qsizetype count = 0;
    for (auto _ : state) {
        const QList<OrganizedCategory> categories = organization->categories(dimension);
        count = categories.size();
        benchmark::DoNotOptimize(categories);
    }
    state.SetLabel(nameOf(dimension).data());
    state.counters["categories"] = double(count);
}
BENCHMARK(categoriesOfDimension)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

BENCHMARK_MAIN();
