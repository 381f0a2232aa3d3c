// Guides whose lists are replaced again and again, about 1 MB of input each: 64,000 channel
// names announcing events, the second half all on one stream address (each replaces the one
// before), and a cached guide whose programme map repeats one key through its second half (the
// last value counts). Both should cost about what the same input with different addresses or
// keys costs.
#include "core/epg/channel_schedules.h"
#include "core/epg/epg_guide.h"

#include <benchmark/benchmark.h>

#include <QDateTime>

namespace {

constexpr int kRepeats = 64000;

// The names stay distinct in both variants; only the addresses differ, so the two timings compare
// the cost of replacement.
QList<ChannelPtr> eventChannels(bool repeated)
{
    QList<ChannelPtr> channels;
    channels.reserve(kRepeats);
    for (int i = 0; i < kRepeats; ++i) {
        ChannelFields channel;
        channel.name = QStringLiteral("20:30 Boxeo %1").arg(i);
        // With repeated set, entries 0 to 31,999 keep their own address and 32,000 to 63,999 all
        // take 1.ts, which entry 1 already has. That leaves 32,000 distinct addresses among 64,000
        // channels.
        channel.url = repeated && i >= kRepeats / 2
                          ? QStringLiteral("http://provider.example:8080/live/u/p/1.ts")
                          : QStringLiteral("http://provider.example:8080/live/u/p/%1.ts").arg(i);
        channel.group = QStringLiteral("Eventos");
        channels.append(Channel::create(channel));
    }
    return channels;
}

void schedules(benchmark::State& state, bool repeated)
{
    const QList<ChannelPtr> channels = eventChannels(repeated);
    // Counts characters, which equal UTF-8 bytes because the names and addresses are ASCII.
    qint64 bytes = 0;
    for (const ChannelPtr& c : channels)
        bytes += c->name().size() + c->url().size();
    // A fixed moment gives every run the same input. 19:00 UTC is 21:00 in Madrid in June, half an
    // hour after the 20:30 in the names and well inside the three hours passed as the earlier
    // bound.
    const EpgTime now = EpgTime::fromDateTime(QDateTime::fromString("2025-06-10T19:00:00Z", Qt::ISODate));
    const QTimeZone zone("Europe/Madrid");
    qsizetype programmes = 0;
    for (auto _ : state) {
        const EpgGuidePtr guide = guideFromChannelSchedules(channels, now - std::chrono::hours(3), now,
                                                            now + std::chrono::hours(48), zone);
        programmes = guide->programmeCount();
    }
    state.counters["input_MB"] = double(bytes) / 1e6;
    state.counters["programmes"] = double(programmes);
}

void BM_SchedulesEachOnItsOwnAddress(benchmark::State& state)
{
    schedules(state, false);
}
BENCHMARK(BM_SchedulesEachOnItsOwnAddress)->Unit(benchmark::kMillisecond);

void BM_SchedulesHalfOnOneAddress(benchmark::State& state)
{
    schedules(state, true);
}
BENCHMARK(BM_SchedulesHalfOnOneAddress)->Unit(benchmark::kMillisecond);

// Grows by size rather than by count, so both variants end just past 1,000,000 bytes. Entry 12
// reads "c12":[[720000,780000,"Noticias",null,null,null]].
QByteArray guideJson(bool repeated)
{
    QByteArray json = R"({"c":[],"p":{)";
    for (int i = 0; json.size() < 1'000'000; ++i) {
        if (i) json += ',';
        // The raw strings include the key's own quotes. The times still advance with i under the
        // repeated key, so each repeat carries a different value.
        json += repeated && json.size() > 500'000 ? QByteArray(R"("la1.es")")
                                                  : R"("c)" + QByteArray::number(i) + '"';
        json += ":[[" + QByteArray::number(qint64(i) * 60000) + ',' +
                QByteArray::number(qint64(i + 1) * 60000) + R"(,"Noticias",null,null,null]])";
    }
    // Closes the programme map, then the outer object.
    return json + "}}";
}

void cachedGuide(benchmark::State& state, bool repeated)
{
    const QByteArray json = guideJson(repeated);
    qsizetype programmes = 0;
    for (auto _ : state) {
        // The guide lives for one pass, so its destruction is timed along with the parsing.
        const EpgGuide guide = EpgGuide::fromJson(json);
        programmes = guide.programmeCount();
    }
    state.counters["input_MB"] = double(json.size()) / 1e6;
    state.counters["programmes"] = double(programmes);
}

// The baseline for the repeated-key run below: same size of input, no key replaced.
void BM_CachedGuideDistinctKeys(benchmark::State& state)
{
    cachedGuide(state, false);
}
BENCHMARK(BM_CachedGuideDistinctKeys)->Unit(benchmark::kMillisecond);

void BM_CachedGuideHalfOneKey(benchmark::State& state)
{
    cachedGuide(state, true);
}
BENCHMARK(BM_CachedGuideHalfOneKey)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
