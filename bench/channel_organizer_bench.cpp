// The organizer controller on a big provider list, as the screens drive it: `apply` of a new
// list until the organized copy is published, then an edit, another dimension, another
// language and a new guide object. Reports the time from each trigger to the new output and
// the longest pause of the UI thread seen by a 1-ms probe timer (the listener does nothing).
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include "app/organize/channel_organizer.h"
#include "app/l10n/app_localizations.h"
#include "app/stores/memory_store.h"
#include "bench/support/playlist_generator.h"
#include "app/screens/organize/organizer_ui.h"
#include "core/models/library_keys.h"
#include "core/organize/organize_job.h"

#include <algorithm>

namespace {

constexpr int kOrganizerBenchChannels = 300000;

// The longest gap between two ticks of a 1-ms timer on the UI thread.
class OrganizerPauseProbe {
public:
    OrganizerPauseProbe()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 now = m_clock.nsecsElapsed();
            if (m_last >= 0) m_longest = std::max(m_longest, now - m_last);
            m_last = now;
        });
    }
    void start()
    {
        m_clock.start();
        m_last = -1;
        m_timer.start();
    }
    double stopMs()
    {
        m_timer.stop();
        return double(m_longest) / 1e6;
    }
    double longestMs() const { return double(m_longest) / 1e6; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = -1;
    qint64 m_longest = 0;
};

QCoro::Task<void> organizerBenchNoting(QCoro::Task<void> task, std::shared_ptr<bool> done)
{
    co_await std::move(task);
    *done = true;
}

// Runs the event loop until the task ends (store writes of a memory store end at once).
void organizerBenchAwait(QCoro::Task<void> task)
{
    auto done = std::make_shared<bool>(false);
    QCoro::Task<void> noting = organizerBenchNoting(std::move(task), done);
    while (!*done)
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
}

struct OrganizerBenchRun {
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    QTemporaryDir folder;
    std::unique_ptr<ChannelOrganizer> organizer;
    PlaylistPtr playlist;
    EpgGuidePtr guide;
    const AppLocalizations* l10n = appLocalizationsFor(u"en");

    PlaylistPtr apply() { return organizer->apply(playlist, "bench_0123456789ab", guide, *l10n, "bench"); }

    // Applies as a screen would on every notification until the output changes; answers the
    // milliseconds from the first apply.
    double untilPublished()
    {
        QElapsedTimer clock;
        clock.start();
        const PlaylistPtr before = apply();
        bool published = false;
        QMetaObject::Connection listening =
            QObject::connect(organizer.get(), &ChannelOrganizer::changed, [&] { published = true; });
        while (!published || organizer->busy())
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 5);
        QObject::disconnect(listening);
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (apply() == before) throw std::runtime_error("nothing new was published");
        return ms;
    }
};

void channelOrganizerSteps(benchmark::State& state)
{
    OrganizerBenchRun run;
    organizerBenchAwait(run.store->setString("organizer_enabled", "on"));
    run.organizer = std::make_unique<ChannelOrganizer>(
        run.store, std::make_shared<FileOrganizerProfileCache>(run.folder.path()));
    run.organizer->setCountrySource([] { return std::optional<QString>("MX"); });
    run.playlist = std::make_shared<const Playlist>(generateChannels(PlaylistGeneratorOptions{
        .entries = kOrganizerBenchChannels, .liveShare = 1.0, .movieShare = 0, .organizerLive = true}));
    run.playlist->catalog();

    OrganizerPauseProbe probe;
    for (auto _ : state) {
        probe.start();
        state.counters["first_ms"] = run.untilPublished();
        const QString key = contentKey(*run.playlist->catalog().live[7]);
        QCoreApplication::processEvents();
        {
            // From the user's edit, through the stored edits, to the reorganized output.
            QElapsedTimer clock;
            clock.start();
            organizerBenchAwait(run.organizer->editSource(
                "bench", [&](const ChannelEdits& e) { return e.withRename(key, QStringLiteral("Mine")); }));
            const double stored = double(clock.nsecsElapsed()) / 1e6;
            state.counters["edit_ms"] = stored + run.untilPublished();
        }
        organizerBenchAwait(run.organizer->setDimension(ChannelDimension::country));
        state.counters["dimension_ms"] = run.untilPublished();
        run.l10n = appLocalizationsFor(u"ar");
        state.counters["language_ms"] = run.untilPublished();
        run.guide = std::make_shared<const EpgGuide>();
        state.counters["guide_ms"] = run.untilPublished();
        state.counters["longest_pause_ms"] = probe.stopMs();
    }
    state.counters["channels"] = kOrganizerBenchChannels;
    state.counters["entries"] = double(run.organizer->currentOrganization()->entries().size());
}
BENCHMARK(channelOrganizerSteps)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The merge picker over the organization of the same list: opening (the first 60 entries), the
// names folded on a worker, then each keystroke of a search.
void organizeMergePicker(benchmark::State& state)
{
    const PlaylistPtr playlist = std::make_shared<const Playlist>(generateChannels(PlaylistGeneratorOptions{
        .entries = kOrganizerBenchChannels, .liveShare = 1.0, .movieShare = 0, .organizerLive = true}));
    OrganizeJobInput input;
    input.playlist = playlist;
    input.deviceCountry = QStringLiteral("MX");
    input.label = [](const QString& key) { return key; };
    const LiveOrganizationPtr organization = runOrganizeJob(input)->organization;
    const auto ms = [](const QElapsedTimer& clock) { return double(clock.nsecsElapsed()) / 1e6; };
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        OrganizeMergeMatcher matcher(organization, organization->entries().first());
        benchmark::DoNotOptimize(matcher.matches(u""));
        state.counters["open_ms"] = ms(clock);
        clock.restart();
        // Before the worker's names arrive: bounded by the 40-ms cut.
        benchmark::DoNotOptimize(matcher.matches(u"x"));
        state.counters["unprepared_key_ms"] = ms(clock);
        clock.restart();
        matcher.setFoldedNames(OrganizeMergeMatcher::foldNames(*organization));
        state.counters["fold_worker_ms"] = ms(clock);
        double longest = 0;
        qsizetype found = 0;
        for (const QStringView query : {u"e", u"es", u"esp", u"espn", u"espn 2", u"zzq"}) {
            clock.restart();
            found = matcher.matches(query).size();
            longest = std::max(longest, ms(clock));
        }
        state.counters["longest_key_ms"] = longest;
        state.counters["last_found"] = double(found);
    }
    state.counters["entries"] = double(organization->entries().size());
}
BENCHMARK(organizeMergePicker)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
