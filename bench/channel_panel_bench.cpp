// The channel panel's search over a category of 300,000 live channels (the "all channels" view
// of a generated provider playlist of 500,000 entries), once the index has lowered its titles:
// each keystroke of a typed query is one change of the query, timed on its own; an empty
// query passes the category through without a pass over it.
#include "app/screens/home/channel_panel/channel_panel_model.h"
#include "bench/support/m3u_playlist_generator.h"
#include "core/lists/channel_index.h"
#include "core/m3u/m3u_chunked_parser.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

const IndexLabels kPanelLabels{"en", "All channels", "All movies", "All series", "Uncategorized"};

std::shared_ptr<ChannelIndex> panelIndex()
{
    static const std::shared_ptr<ChannelIndex> index = [] {
        M3uChunkedParser parser;
        parser.add(generateM3uPlaylist(500000));
        auto made = ChannelIndex::create(parser.finish(), kPanelLabels);
        // The titles are lowered on a worker for a big list; wait for them.
        bool warm = false;
        auto wait = [](std::shared_ptr<ChannelIndex> i, bool* done) -> QCoro::Task<void> {
            co_await i->warmSearch();
            *done = true;
        };
        auto running = wait(made, &warm);
        QEventLoop loop;
        while (!warm)
            loop.processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 10);
        return made;
    }();
    return index;
}

const char* const kPanelQueries[] = {"sport", "noticias", "bbc one hd", "zzzz", "canal 24"};

// The query typed one character at a time; every keystroke runs the panel's filter.
void typedQuery(benchmark::State& state)
{
    const auto index = panelIndex();
    const QList<ChannelPtr>& category = index->live().first().items;
    const QString query = QString::fromUtf8(kPanelQueries[state.range(0)]);
    ChannelPanelModel panel(ChannelPanelServices{});
    panel.setChannels(category, index);
    qsizetype keystrokes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        panel.setQuery(QString());
        state.ResumeTiming();
        for (qsizetype n = 1; n <= query.size(); ++n)
            panel.setQuery(query.left(n));
        keystrokes += query.size();
        benchmark::DoNotOptimize(panel.channelCount());
    }
    state.SetLabel(kPanelQueries[state.range(0)]);
    state.counters["channels"] = double(category.size());
    state.counters["results"] = double(panel.channelCount());
    state.counters["per_keystroke_ms"] = benchmark::Counter(
        double(keystrokes) / 1000.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(typedQuery)->DenseRange(0, int(std::size(kPanelQueries)) - 1)->Unit(benchmark::kMillisecond);

// Clearing the query: the category passes as it is. Setting the query before each clear is a
// full search, so the clear alone is timed by hand over a fixed number of rounds (left to the
// library, the untimed searches of its many rounds would run for hours).
void emptyQuery(benchmark::State& state)
{
    const auto index = panelIndex();
    const QList<ChannelPtr>& category = index->live().first().items;
    ChannelPanelModel panel(ChannelPanelServices{});
    panel.setChannels(category, index);
    for (auto _ : state) {
        panel.setQuery(QStringLiteral("a"));
        const auto started = std::chrono::steady_clock::now();
        panel.setQuery(QString());
        benchmark::DoNotOptimize(panel.channelCount());
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    }
    state.counters["channels"] = double(panel.channelCount());
}
BENCHMARK(emptyQuery)->UseManualTime()->Iterations(20)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
