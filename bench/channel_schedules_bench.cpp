// The provisional guide from channel names over a large live list: 300,000 channels, 1 % of
// them announcing an event, the rest ordinary names (some starting with digits).
#include "core/epg/channel_schedules.h"
#include "core/epg/scheduled_event.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QRandomGenerator>

namespace {

// The fixed seed gives the same names for the same count, so the benchmarks below work on equal
// lists. The index ends every name and is part of every address, which keeps both distinct.
QList<ChannelPtr> liveChannels(int count)
{
    QRandomGenerator random(7);
    const QStringList plain{
        "ES| La 1 HD",   "FR: TF1 FHD",         "24h Noticias", "DAZN 1 ᴴᴰ",
        "[MX] Azteca 7", "Movistar Deportes 2", "4K Nature",    "UK: Sky Sports Main Event"};
    const QStringList events{"20:30: Boxeo Canelo vs GGG", "[15/08 19:00 CST] NFL Chiefs vs Bills",
                             "(21:00) – Fórmula 1 GP Mónaco", "09:45 | WTA Madrid Final", "18:00 Liga MX"};
    QList<ChannelPtr> channels;
    channels.reserve(count);
    for (int i = 0; i < count; ++i) {
        ChannelFields channel;
        // True for 0, 100, 200 and so on: 300,000 channels hold 3,000 event names.
        const bool event = i % 100 == 0;
        channel.name =
            (event ? events[random.bounded(events.size())] : plain[random.bounded(plain.size())]) +
            QLatin1Char(' ') + QString::number(i);
        channel.url = QStringLiteral("http://provider.example:8080/live/user/pass/%1.ts").arg(i);
        channel.group = QStringLiteral("Deportes");
        channels.append(Channel::create(channel));
    }
    return channels;
}

void BM_GuideFromChannelSchedules(benchmark::State& state)
{
    const QList<ChannelPtr> channels = liveChannels(int(state.range(0)));
    // A fixed instant instead of the clock, so names that give only a time of day are read against
    // the same day in every run. In Madrid it is 21:00, two hours ahead of UTC in June.
    const EpgTime now = EpgTime::fromDateTime(QDateTime::fromString("2025-06-10T19:00:00Z", Qt::ISODate));
    const QTimeZone zone("Europe/Madrid");
    qsizetype found = 0;
    for (auto _ : state) {
        // The three instants are 16:00 and 19:00 UTC on 10 June and 19:00 UTC on 12 June.
        const EpgGuidePtr guide = guideFromChannelSchedules(channels, now - std::chrono::hours(3), now,
                                                            now + std::chrono::hours(48), zone);
        // Overwritten on each pass; the input never changes, so the last count stands for all of
        // them.
        found = guide->programmeCount();
        benchmark::DoNotOptimize(guide);
    }
    state.counters["events"] = double(found);
}
BENCHMARK(BM_GuideFromChannelSchedules)->Arg(300'000)->Unit(benchmark::kMillisecond);

// Parses the same names with the same instant and zone but builds no guide, so its time can be set
// beside that of the full guide.
void BM_ParseOnly(benchmark::State& state)
{
    const QList<ChannelPtr> channels = liveChannels(int(state.range(0)));
    const EpgTime now = EpgTime::fromDateTime(QDateTime::fromString("2025-06-10T19:00:00Z", Qt::ISODate));
    const QTimeZone zone("Europe/Madrid");
    for (auto _ : state) {
        int found = 0;
        // Each result becomes 1 or 0, and the sum keeps the parsing from being optimized away.
        for (const ChannelPtr& channel : channels)
            found += parseScheduledEvent(channel->nameView(), now, zone) ? 1 : 0;
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_ParseOnly)->Arg(300'000)->Unit(benchmark::kMillisecond);

// The floor: touching the first character of every name.
void BM_ReadNamesOnly(benchmark::State& state)
{
    const QList<ChannelPtr> channels = liveChannels(int(state.range(0)));
    for (auto _ : state) {
        int digits = 0;
        // Taking the first character needs a name that is not empty, which holds here because
        // every generated name ends in its index.
        for (const ChannelPtr& channel : channels)
            digits += channel->nameView().front().isDigit() ? 1 : 0;
        benchmark::DoNotOptimize(digits);
    }
}
// The same count as the other two benchmarks, so the three times compare directly.
BENCHMARK(BM_ReadNamesOnly)->Arg(300'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
