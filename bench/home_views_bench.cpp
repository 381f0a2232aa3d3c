// The home views on a generated 300,000-entry playlist read from its snapshot by the real
// application controller, for two mixes: the provider mix (about 60 % live, 30 % movies, 10 %
// episodes) and live channels only. "first" is a new home screen's first build on the live tab
// (its channel index and categories, the views, the all view's list model and one screen of 30
// rows read); "rebuild" is one further build: a 60-second tick, a favorite toggle, or the switch
// back to the live tab (toggle_cpu_us: the star's own CPU time in the library, apart from the
// rebuild). "minute tick" is the GUI thread's CPU time for the controller's real
// 60-second tick on a built home when nothing else changed. The gallery's category grid over the tab's all view: keystrokes of typed
// queries and a channel number (each including the grid's update and a screen of cards read),
// whole-view sorts, and the memory the gallery adds with the grid open. home_MiB is the resident memory a
// built home adds on top of the playlist and a warmed index of it; index_search_MiB is what that index's
// search titles take. The library is a heavy user's (5000 progress values, 100 history lines and
// 5000 favorites, beside two other sources as large); HOME_BENCH_LIBRARY=light gives the 20
// favorites and history lines of a light one instead.
#include <algorithm>

#include "app/app/app_controller.h"
#include "app/media_info/media_info_controller.h"
#include "app/library/library_controller.h"
#include "app/parental/parental_controller.h"
#include "app/l10n/app_localizations_lookup.h"
#include "app/screens/home/gallery_grid_proxy.h"
#include "app/screens/home/gallery/gallery_item_list_model.h"
#include "app/screens/home/gallery_model.h"
#include "app/screens/home/home_channel_list_model.h"
#include "app/screens/home/home_views_model.h"
#include "app/screens/home/home_controller.h"
#include "app/stores/memory_store.h"
#include "bench/support/library_settings_generator.h"
#include "bench/support/m3u_playlist_generator.h"
#include "bench/support/playlist_generator.h"
#include "bench/support/process_memory.h"
#include "core/library/continue_watching.h"
#include "core/lists/channel_index.h"
#include "core/sources/xtream_api.h"
#include "core/library/viewing_log.h"
#include "core/m3u/m3u_chunked_parser.h"
#include "core/models/library_keys.h"
#include "core/models/playlist_binary_writer.h"
#include "core/snapshots/playlist_cache_key.h"
#include "core/snapshots/playlist_snapshot_cache.h"
#include "core/sources/m3u_url_source.h"
#include "core/sources/playlist_source.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <ctime>

#include <benchmark/benchmark.h>

namespace {

constexpr int kEntries = 300000;
constexpr int kScreenRows = 30;

// Live channels only, 600 to a group; with `adult` every tenth group is an adult one.
QByteArray homeBenchLiveOnly(bool adult = false)
{
    QByteArray text = "#EXTM3U\n";
    text.reserve(kEntries * 120);
    for (int i = 0; i < kEntries; ++i) {
        const QByteArray n = QByteArray::number(i);
        const int group = i / 600;
        text += "#EXTINF:-1 tvg-id=\"ch" + n + "\" group-title=\"" +
                (adult && group % 10 == 9 ? "Adult " : "") + "Group " + QByteArray::number(group) +
                "\",Channel " + n + "\nhttp://panel.test:8080/live/user/pass/" + n + ".ts\n";
    }
    return text;
}

// A PIN is set and the lock is on: the home shows the safe lists.
class HomeBenchLocked : public ParentalController {
public:
    using ParentalController::ParentalController;
    bool locked() const override { return true; }
    bool enabled() const override { return true; }
};

void homeBenchSpin(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

// A controller with the playlist loaded from its snapshot, a library and a parental control.
struct HomeBenchWorld {
    QTemporaryDir dir;
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    std::unique_ptr<AppController> controller;
    std::unique_ptr<LibraryController> library;
    std::unique_ptr<ParentalController> parental;

    explicit HomeBenchWorld(const QByteArray& text)
    {
        const auto source = std::make_shared<M3uUrlSource>(QStringLiteral("bench"), QStringLiteral("Bench"),
                                                           QStringLiteral("http://127.0.0.1:9/lista.m3u"));
        QCoro::waitFor(
            store->setString(QStringLiteral("sources"), QString::fromUtf8(encodeSourceList({source}))));
        QCoro::waitFor(store->setString(QStringLiteral("selected_source"), source->id()));
        {
            M3uChunkedParser parser;
            parser.add(text);
            const PlaylistPtr playlist = parser.finish();
            const QString folder = dir.filePath(QStringLiteral("playlists"));
            QDir().mkpath(folder);
            QFile file(QDir(folder).filePath(QStringLiteral("playlist_") + playlistCacheKey(*source) +
                                             QStringLiteral(".vlist")));
            file.open(QIODevice::WriteOnly | QIODevice::Truncate);
            writePlaylistBinarySync(file, *playlist);
        }
        AppControllerServices services;
        services.store = store;
        services.snapshots =
            std::make_shared<FilePlaylistSnapshotCache>(dir.filePath(QStringLiteral("playlists")));
        controller = std::make_unique<AppController>(std::move(services));
        QCoro::waitFor(controller->init());
        while (controller->phase() != PlaylistPhase::loaded)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        const PlaylistPtr playlist = controller->playlist();
        if (qEnvironmentVariable("HOME_BENCH_LIBRARY") == QLatin1String("light")) {
            // A few favorites and history lines.
            library = std::make_unique<LibraryController>(store);
            for (int i = 0; i < 20; ++i) {
                const QString key = contentKey(*playlist->channels().at(i * 997));
                QCoro::waitFor(library->toggleFavorite(source->id(), key));
                QCoro::waitFor(library->recordWatched(source->id(), key));
            }
        } else {
            storeLibrarySettings(*store, heavyLibrary(*playlist, source->id()));
            library = std::make_unique<LibraryController>(store);
        }
        parental = std::make_unique<ParentalController>(store);
    }

    // The playlist's source with 5000 progress values (movies and episodes), 100 history lines
    // and 5000 favorites of its entries, beside two other sources of the same size.
    static QList<LibraryBenchSource> heavyLibrary(const Playlist& playlist, const QString& sourceId)
    {
        LibraryBenchSource own{sourceId, {}, {}, {}};
        const QList<ChannelPtr>& entries = playlist.channels();
        for (qsizetype i = 0; i < entries.size(); ++i) {
            const Channel& entry = *entries.at(i);
            if (entry.kind() != ContentKind::live && own.progressKeys.size() < 5000)
                own.progressKeys.append(contentKey(entry));
            // Every 20th entry, whatever its kind.
            if (i % 20 == 0 && own.favoriteKeys.size() < 5000) own.favoriteKeys.append(contentKey(entry));
        }
        // A list of live channels only has no progress: its history is of favorites then.
        const QStringList& watched = own.progressKeys.size() >= 100 ? own.progressKeys : own.favoriteKeys;
        const qsizetype stride = std::max<qsizetype>(1, watched.size() / 100);
        for (qsizetype i = 0; i < std::min<qsizetype>(100, watched.size()); ++i)
            own.historyKeys.append(watched.at(i * stride));
        return {own, generatedLibrarySource(QStringLiteral("1111111111111111"), 5000, 100, 5000),
                generatedLibrarySource(QStringLiteral("FEDCBA9876543210"), 5000, 100, 5000)};
    }

    std::unique_ptr<HomeController> makeHome(ParentalController* lock = nullptr)
    {
        HomeServices services;
        services.controller = controller.get();
        services.library = library.get();
        services.parental = lock ? lock : parental.get();
        auto home = std::make_unique<HomeController>(std::move(services));
        home->start();
        return home;
    }
};

// Reads every field of one screen of rows of the current view, as a list view does.
int homeBenchReadScreen(HomeController& home)
{
    auto* list = qobject_cast<HomeChannelListModel*>(home.views().currentList());
    if (!list) return 0;
    int read = 0;
    const QList<int> roles = list->roleNames().keys();
    for (int row = 0; row < std::min(kScreenRows, list->count()); ++row)
        for (const int role : roles)
            read += list->data(list->index(row), role).isValid() ? 1 : 0;
    return read;
}

// 0 the provider mix, 1 live channels only, 2 live channels only with adult groups.
HomeBenchWorld& homeBenchWorld(int mix)
{
    static std::unique_ptr<HomeBenchWorld> worlds[3];
    if (!worlds[mix]) {
        for (auto& world : worlds)
            world.reset();
        worlds[mix] = std::make_unique<HomeBenchWorld>(mix == 0 ? generateM3uPlaylist(kEntries)
                                                                : homeBenchLiveOnly(mix == 2));
    }
    return *worlds[mix];
}

const char* homeBenchMixName(int mix)
{
    static const char* const names[] = {"provider mix", "live only", "live only, adult groups locked"};
    return names[mix];
}

void FirstBuild(benchmark::State& state)
{
    HomeBenchWorld& world = homeBenchWorld(int(state.range(0)));
    // The playlist and an index of it, as the home keeps them, are the base the home adds to:
    // the home warms its index's search titles and series lookups, so the base has them too
    // (the search titles' own size is reported apart).
    double searchMiB = 0;
    const qint64 withIndex = [&] {
        const auto index = ChannelIndex::create(world.controller->playlist(),
                                                {"en", "All channels", "All movies", "All series", "Other"});
        benchmark::DoNotOptimize(index->live().size() + index->movies().size() + index->series().size());
        const qint64 cold = residentBytes();
        QCoro::waitFor(index->warmSearch());
        searchMiB = double(residentBytes() - cold) / (1024.0 * 1024.0);
        QCoro::waitFor(index->warmShows());
        return residentBytes();
    }();
    double homeMiB = 0;
    int views = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<HomeController> home = world.makeHome();
        benchmark::DoNotOptimize(homeBenchReadScreen(*home));
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);
        state.PauseTiming();
        views = home->views().count();
        // The workers' lookups finish before the memory is read and the next build starts.
        QThreadPool::globalInstance()->waitForDone();
        homeBenchSpin(50);
        homeMiB = double(residentBytes() - withIndex) / (1024.0 * 1024.0);
        home.reset();
        homeBenchSpin(20);
        state.ResumeTiming();
    }
    state.SetLabel(homeBenchMixName(int(state.range(0))));
    state.counters["views"] = views;
    state.counters["home_MiB"] = homeMiB;
    state.counters["index_search_MiB"] = searchMiB;
}
BENCHMARK(FirstBuild)->Arg(0)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

// The calling thread's CPU time.
double homeBenchThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// One rebuild of a built home: 0 a 60-second tick, 1 a favorite toggle, 2 back to the live tab.
void Rebuild(benchmark::State& state)
{
    HomeBenchWorld& world = homeBenchWorld(int(state.range(0)));
    std::unique_ptr<HomeController> home = world.makeHome();
    QThreadPool::globalInstance()->waitForDone();
    homeBenchSpin(100);
    const int what = int(state.range(1));
    const QString source = world.controller->selectedSourceId();
    const QString key = contentKey(*world.controller->playlist()->channels().at(4242));
    double toggleSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (what == 2) {
            home->setTab(HomeController::Tab::movies);
            home->rebuild();
            homeBenchReadScreen(*home);
            home->setTab(HomeController::Tab::live);
        } else if (what == 1) {
            const double start = homeBenchThreadSeconds();
            QCoro::waitFor(world.library->toggleFavorite(source, key));
            toggleSeconds += homeBenchThreadSeconds() - start;
        }
        state.ResumeTiming();
        home->rebuild();
        benchmark::DoNotOptimize(homeBenchReadScreen(*home));
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    static const char* const names[] = {"60-second tick", "favorite toggle", "tab switch back"};
    state.SetLabel(std::string(homeBenchMixName(int(state.range(0)))) + ", " + names[what]);
    // The library's own part of a star (the new book and its write), apart from the rebuild.
    if (what == 1)
        state.counters["toggle_cpu_us"] = toggleSeconds * 1e6 / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(Rebuild)->ArgsProduct({{0, 1}, {0, 1, 2}})->Iterations(50)->Unit(benchmark::kMicrosecond);

// The GUI thread's CPU time for one of the controller's 60-second ticks on a built home, with
// nothing else changed: the tick itself and every event it queues (a rebuild and a screen of
// rows read, when the home takes the tick for a change).
void MinuteTick(benchmark::State& state)
{
    HomeBenchWorld& world = homeBenchWorld(int(state.range(0)));
    std::unique_ptr<HomeController> home = world.makeHome();
    QThreadPool::globalInstance()->waitForDone();
    homeBenchSpin(100);
    auto* tick = world.controller->findChild<QTimer*>(QStringLiteral("app-controller-tick"));
    if (!tick) {
        state.SkipWithError("no tick");
        return;
    }
    const int builtBefore = home->rebuildCount();
    for (auto _ : state) {
        const int built = home->rebuildCount();
        const double start = homeBenchThreadSeconds();
        QMetaObject::invokeMethod(tick, "timeout");
        QCoreApplication::processEvents();
        if (home->rebuildCount() != built) benchmark::DoNotOptimize(homeBenchReadScreen(*home));
        state.SetIterationTime(homeBenchThreadSeconds() - start);
    }
    state.SetLabel(homeBenchMixName(int(state.range(0))));
    state.counters["rebuilds_per_tick"] =
        double(home->rebuildCount() - builtBefore) / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(MinuteTick)->Arg(0)->Arg(1)->Iterations(50)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The gallery's front page of each tab (0 live, 1 movies, 2 series) on a built home: the featured
// row and the shelves as models, and one screen of cards read (the featured row's first 6 and
// the first 8 cards of the first 4 shelves). "built" is how many cards that made.
// The library's rules on a built home's index, with its key lookup: 0 continue watching over the
// source's 100 history lines, 1 "For you" suggestions from 500 viewing events of live channels
// over the last 30 days.
void LibraryRules(benchmark::State& state)
{
    HomeBenchWorld& world = homeBenchWorld(0);
    std::unique_ptr<HomeController> home = world.makeHome();
    QThreadPool::globalInstance()->waitForDone();
    homeBenchSpin(100);
    const std::shared_ptr<ChannelIndex> index = home->index();
    const QString source = world.controller->selectedSourceId();
    const QDateTime now(QDate(2026, 3, 20), QTime(20, 0));
    ViewingLog log;
    const QList<ChannelPtr>& live = index->catalog().live;
    for (int i = 0; i < 500; ++i)
        log = log.record(contentKey(*live.at((i * 7919) % 60)), now.addSecs(-i * 5100));
    const LibraryController& library = *world.library;
    qsizetype answers = 0;
    for (auto _ : state) {
        if (state.range(0) == 0) {
            const QList<ContinueItem> items = continueWatching(
                index->byKey(), [](const Channel& entry) { return entry.kind() != ContentKind::movie; },
                library.history(source).entries(),
                [&library, &source](const QString& key) { return library.progressOf(source, key); },
                index->showOfEpisodeFunction());
            answers = items.size();
        } else {
            const QList<HabitSuggestion> suggestions = habitSuggestions(
                index->byKey(), [](const Channel&) { return false; }, log, now);
            answers = suggestions.size();
        }
        benchmark::DoNotOptimize(answers);
    }
    state.SetLabel(state.range(0) == 0 ? "continue watching, 100 history lines"
                                       : "habit suggestions, 500 events");
    state.counters["answers"] = double(answers);
    state.counters["events"] = double(log.size());
}
BENCHMARK(LibraryRules)->DenseRange(0, 1)->Unit(benchmark::kMicrosecond);

void GalleryFrontPage(benchmark::State& state)
{
    HomeBenchWorld& world = homeBenchWorld(0);
    std::unique_ptr<HomeController> home = world.makeHome();
    GalleryModel& gallery = home->views().gallery();
    home->setTab(HomeController::Tab(state.range(0)));
    home->rebuild();
    QThreadPool::globalInstance()->waitForDone();
    homeBenchSpin(100);
    qsizetype built = 0;
    int shelves = 0;
    for (auto _ : state) {
        home->rebuild();
        built = 0;
        const auto readCards = [&built](GalleryItemListModel* list, int count) {
            if (!list) return;
            for (int row = 0; row < std::min(count, list->count()); ++row)
                benchmark::DoNotOptimize(list->data(list->index(row), GalleryItemListModel::headlineRole));
            built += list->items().builtCount();
        };
        readCards(&gallery.featured(), 6);
        shelves = gallery.rows().count();
        for (int row = 0; row < std::min(4, shelves); ++row)
            readCards(gallery.rows().itemsAt(row), 8);
    }
    static const char* const tabs[] = {"live", "movies", "series"};
    state.SetLabel(tabs[state.range(0)]);
    state.counters["built"] = double(built);
    state.counters["shelves"] = shelves;
}
BENCHMARK(GalleryFrontPage)->DenseRange(0, 2)->Iterations(30)->Unit(benchmark::kMicrosecond);

// A built home on the live tab with its index warmed and the grid open on the all view; with
// `lock` the parental lock is on, so the view is the index's safe list.
struct HomeBenchGrid {
    HomeBenchLocked lock;
    std::unique_ptr<HomeController> home;
    GalleryGridProxy grid;

    HomeBenchGrid(HomeBenchWorld& world, bool locked) : lock(world.store)
    {
        home = world.makeHome(locked ? &lock : nullptr);
        GalleryModel& gallery = home->views().gallery();
        QCoro::waitFor(home->index()->warmSearch());
        QThreadPool::globalInstance()->waitForDone();
        homeBenchSpin(100);
        home->rebuild();
        grid.setGalleryObject(&gallery);
        grid.setView(gallery.allView());
        readScreen();
    }

    // One screen of cards, as the grid shows them.
    void readScreen()
    {
        GalleryItemListModel& shown = grid.shownModel();
        for (int row = 0; row < std::min(kScreenRows, shown.count()); ++row)
            benchmark::DoNotOptimize(shown.data(shown.index(row), GalleryItemListModel::headlineRole));
    }
};

// Keystrokes in the grid's search field over the live tab's all view: the words typed letter by
// letter, each keystroke timed with the grid's update and a screen of cards read; the iteration's
// time is the mean keystroke, max_ms the slowest of all.
void GalleryGridKeystrokes(benchmark::State& state)
{
    const int mix = int(state.range(0));
    HomeBenchWorld& world = homeBenchWorld(mix);
    HomeBenchGrid open(world, mix == 2);
    const QStringList words =
        mix == 0 ? QStringList{"sport news", "élite", "4k"} : QStringList{"channel 4242", "4242", "group"};
    double slowest = 0;
    int keystrokes = 0;
    for (auto _ : state) {
        qint64 total = 0;
        int typed = 0;
        for (const QString& word : words) {
            for (qsizetype n = 1; n <= word.size(); ++n) {
                QElapsedTimer timer;
                timer.start();
                open.grid.setQuery(word.left(n));
                open.readScreen();
                const qint64 spent = timer.nsecsElapsed();
                total += spent;
                slowest = std::max(slowest, double(spent) / 1e6);
                ++typed;
            }
            open.grid.setQuery({});
        }
        keystrokes = typed;
        state.SetIterationTime(double(total) / typed / 1e9);
    }
    state.SetLabel(homeBenchMixName(mix));
    state.counters["view"] = double(open.home->views().views().at(open.grid.view()).count());
    state.counters["keystrokes"] = keystrokes;
    state.counters["max_ms"] = slowest;
}
BENCHMARK(GalleryGridKeystrokes)
    ->DenseRange(0, 2)
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// One sort of the whole all view (1 name A-Z, 2 name Z-A), with a screen of cards read.
void GalleryGridSortAll(benchmark::State& state)
{
    const int mix = int(state.range(0));
    HomeBenchWorld& world = homeBenchWorld(mix);
    HomeBenchGrid open(world, false);
    const auto order = GalleryGridSort(state.range(1));
    for (auto _ : state) {
        open.grid.setSort(order);
        open.readScreen();
        state.PauseTiming();
        open.grid.setSort(GalleryGridSort::original);
        state.ResumeTiming();
    }
    state.SetLabel(std::string(homeBenchMixName(mix)) +
                   (order == GalleryGridSort::nameAsc ? ", name A-Z" : ", name Z-A"));
    state.counters["view"] = open.grid.count();
}
BENCHMARK(GalleryGridSortAll)->ArgsProduct({{0, 1}, {1, 2}})->Iterations(5)->Unit(benchmark::kMillisecond);

// The resident memory the home, its gallery and the open grid add on top of the playlist and a
// warmed index of it (gallery_MiB), the grid's own part after a search and a name sort of the
// whole view (grid_MiB), and the passing peak of those above the built home (grid_peak_MiB).
// Freed memory is given back to the system before each reading.
void GalleryGridMemory(benchmark::State& state)
{
    const int mix = int(state.range(0));
    HomeBenchWorld& world = homeBenchWorld(mix);
    const auto mib = [](qint64 bytes) { return double(bytes) / (1024.0 * 1024.0); };
    double galleryMiB = 0;
    double gridMiB = 0;
    double peakMiB = 0;
    for (auto _ : state) {
        const qint64 base = [&] {
            const auto index = ChannelIndex::create(
                world.controller->playlist(), {"en", "All channels", "All movies", "All series", "Other"});
            benchmark::DoNotOptimize(index->live().size() + index->movies().size() + index->series().size());
            QCoro::waitFor(index->warmSearch());
            QCoro::waitFor(index->warmShows());
            return resetPeakMemory();
        }();
        std::unique_ptr<HomeController> home = world.makeHome();
        GalleryModel& gallery = home->views().gallery();
        QCoro::waitFor(home->index()->warmSearch());
        QThreadPool::globalInstance()->waitForDone();
        homeBenchSpin(50);
        const qint64 withHome = resetPeakMemory();
        {
            GalleryGridProxy grid;
            grid.setGalleryObject(&gallery);
            grid.setView(gallery.allView());
            for (const QString& query : {QStringLiteral("s"), QStringLiteral("sp"), QString()})
                grid.setQuery(query);
            grid.setSort(GalleryGridSort::nameAsc);
            GalleryItemListModel& shown = grid.shownModel();
            for (int row = 0; row < std::min(kScreenRows, shown.count()); ++row)
                benchmark::DoNotOptimize(shown.data(shown.index(row), GalleryItemListModel::headlineRole));
            peakMiB = mib(processStatusBytes("VmHWM") - withHome);
            const qint64 open = resetPeakMemory();
            gridMiB = mib(open - withHome);
            galleryMiB = mib(open - base);
        }
        home.reset();
        homeBenchSpin(20);
    }
    state.SetLabel(homeBenchMixName(mix));
    state.counters["gallery_MiB"] = galleryMiB;
    state.counters["grid_MiB"] = gridMiB;
    state.counters["grid_peak_MiB"] = peakMiB;
}
BENCHMARK(GalleryGridMemory)->Arg(0)->Arg(1)->Iterations(2)->Unit(benchmark::kMillisecond);

// The similar-title rows on a 300,000-entry panel playlist (180,000 live channels, 90,000 movies
// in 18 groups of 5,000, 3,000 series of 10 episodes in 30 groups) with the panel's series list
// and the details of 2,000 movies held. Each iteration asks for another title, so the memo
// never answers: "warm" keeps the profiles of the pool's titles from earlier calls, as the
// shelf's rebuilds after each warmed-up movie do; "cold" gives a new pool list every time.
class SimilarBenchLoader : public HttpMediaInfoLoader {
public:
    QCoro::Task<std::optional<MediaInfo>> movie(XtreamApi, QString streamId) override
    {
        const int id = streamId.toInt();
        MediaInfo info;
        info.genres = {QStringLiteral("Drama"), kSimilarBenchGenres[id % 7]};
        info.cast = QStringLiteral("Actor %1, Actor %2, Actriz %3").arg(id % 300).arg(id % 170).arg(id % 90);
        info.director = QStringLiteral("Director %1").arg(id % 120);
        info.year = 1960 + id % 60;
        co_return info;
    }
    QCoro::Task<SeriesInfoMapPtr> series(XtreamApi) override
    {
        auto map = std::make_shared<SeriesInfoMap>();
        for (int s = 0; s < 3000; ++s) {
            MediaInfo info;
            info.seriesId = QString::number(s);
            info.genres = {kSimilarBenchGenres[s % 7], kSimilarBenchGenres[(s / 7) % 7]};
            info.cast = QStringLiteral("Actor %1, Actriz %2").arg(s % 200).arg(s % 77);
            info.year = 1990 + s % 30;
            const qsizetype record = map->add(info);
            for (const QString& key : seriesInfoKeys(QStringLiteral("Show %1").arg(s))) map->file(key, record);
        }
        SeriesInfoMapPtr held = map;
        co_return held;
    }
    static inline const QString kSimilarBenchGenres[] = {"Acción", "Comedia", "Crimen", "Terror",
                                                        "Ciencia ficción", "Romance", "Documental"};
};

struct SimilarBenchWorld {
    std::shared_ptr<ChannelIndex> index;
    std::unique_ptr<MediaInfoController> media;

    SimilarBenchWorld()
    {
        QByteArray text = "#EXTM3U\n";
        text.reserve(kEntries * 110);
        const QByteArray panel = "http://panel.test:8080/";
        for (int i = 0; i < 180000; ++i)
            text += "#EXTINF:-1 group-title=\"Live " + QByteArray::number(i / 600) + "\",Channel " +
                    QByteArray::number(i) + "\n" + panel + "live/user/pass/" + QByteArray::number(i) + ".ts\n";
        for (int i = 0; i < 90000; ++i)
            text += "#EXTINF:-1 group-title=\"Películas " + QByteArray::number(i / 5000) + "\",Movie " +
                    QByteArray::number(i) + " (" + QByteArray::number(1960 + i % 60) + ")\n" + panel +
                    "movie/user/pass/" + QByteArray::number(i) + ".mkv\n";
        for (int i = 0; i < 30000; ++i) {
            const int show = i / 10;
            text += "#EXTINF:-1 group-title=\"Series " + QByteArray::number(show % 30) + "\",Show " +
                    QByteArray::number(show) + " S01E" + QByteArray::number(i % 10 + 1) + "\n" + panel +
                    "series/user/pass/" + QByteArray::number(500000 + i) + ".mkv\n";
        }
        M3uChunkedParser parser;
        parser.add(text);
        index = ChannelIndex::create(parser.finish(), {"en", "All channels", "All movies", "All series", "Other"});
        QCoro::waitFor(index->warmShows());
        media = std::make_unique<MediaInfoController>(std::make_shared<SimilarBenchLoader>(),
                                                      std::make_shared<NoMediaInfoCache>());
        const QList<ChannelPtr>& movies = index->catalog().movies;
        // Details of 2,000 movies: half in the asked group, half spread over the others.
        for (int i = 0; i < 2000; ++i) media->ensure(movies.at(i < 1000 ? i * 5 : (i * 45) % movies.size()), nullptr);
        const SeriesPtr first = index->catalog().series.front();
        media->ensure(first->episodes.front().channel, first);
        while (media->version() < 2001) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
};

SimilarBenchWorld& similarBenchWorld()
{
    static SimilarBenchWorld world;
    return world;
}

void SimilarMovies(benchmark::State& state)
{
    SimilarBenchWorld& world = similarBenchWorld();
    const bool cold = state.range(0) == 1;
    const QList<ChannelPtr>& movies = world.index->catalog().movies;
    qsizetype asked = 0;
    qsizetype shown = 0;
    for (auto _ : state) {
        const ChannelPtr& movie = movies.at((asked * 37) % 5000);
        ++asked;
        QList<ChannelPtr> pool = movies;
        if (cold) {
            state.PauseTiming();
            pool = QList<ChannelPtr>(movies.begin(), movies.end());
            state.ResumeTiming();
        }
        shown += world.media->similarMovies(movie, cold ? pool : movies).size();
    }
    state.SetLabel(cold ? "cold" : "warm");
    state.counters["shown"] = double(shown) / double(std::max<qsizetype>(asked, 1));
}
BENCHMARK(SimilarMovies)->Arg(0)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond);

void SimilarShows(benchmark::State& state)
{
    SimilarBenchWorld& world = similarBenchWorld();
    const bool cold = state.range(0) == 1;
    const QList<SeriesPtr>& series = world.index->catalog().series;
    qsizetype asked = 0;
    qsizetype shown = 0;
    for (auto _ : state) {
        const SeriesPtr& show = series.at((asked * 37) % series.size());
        ++asked;
        QList<SeriesPtr> pool = series;
        if (cold) {
            state.PauseTiming();
            pool = QList<SeriesPtr>(series.begin(), series.end());
            state.ResumeTiming();
        }
        shown += world.media->similarShows(show, cold ? pool : series).size();
    }
    state.SetLabel(cold ? "cold" : "warm");
    state.counters["shown"] = double(shown) / double(std::max<qsizetype>(asked, 1));
}
BENCHMARK(SimilarShows)->Arg(0)->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
